/*
 * Installs a launcher that logs requests and returns a preset answer, then puts the previous
 * launcher back on destruction. The installed object and the test's object share one record,
 * guarded by its mutex.
 */
#include "RecordingLauncher.h"

#include "app/Launcher.h"

namespace BPrivate {

class RecordingLauncher::Stand : public Launcher {
 public:
  explicit Stand(std::shared_ptr<Record> record) : fRecord(std::move(record)) {}

  // `team` is never written, even when the answer is B_OK.
  status_t Launch(const char* signature, const BMessage* message,
                  team_id* team) override {
    LaunchRequest request;
    request.signature = signature != nullptr ? signature : "(null)";
    // Copied, because the caller's message may be gone when the test reads the request.
    if (message != nullptr) request.message = *message;
    request.askedForTeam = team != nullptr;
    std::lock_guard<std::mutex> hold(fRecord->lock);
    fRecord->requests.push_back(std::move(request));
    return fRecord->answer;
  }

 private:
  std::shared_ptr<Record> fRecord;
};

RecordingLauncher::RecordingLauncher() : fRecord(std::make_shared<Record>()) {
  fPrevious = SetLauncher(std::make_unique<Stand>(fRecord));
}

RecordingLauncher::~RecordingLauncher() { SetLauncher(std::move(fPrevious)); }

std::vector<LaunchRequest> RecordingLauncher::Requests() const {
  std::lock_guard<std::mutex> hold(fRecord->lock);
  // The copy is made under the lock, so later launches cannot disturb it.
  return fRecord->requests;
}

void RecordingLauncher::Clear() {
  std::lock_guard<std::mutex> hold(fRecord->lock);
  fRecord->requests.clear();
}

void RecordingLauncher::SetAnswer(status_t answer) {
  std::lock_guard<std::mutex> hold(fRecord->lock);
  fRecord->answer = answer;
}

}  // namespace BPrivate
