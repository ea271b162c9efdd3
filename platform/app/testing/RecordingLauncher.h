// RecordingLauncher: stands in for the roster's launcher for its scope,
// so that nothing is started: it records each request and answers as
// told. The layer's own launcher is back when it ends.
//
// Threading: requests may come from any thread; the test reads them on
// its own once the code under test has returned.
#pragma once

#include <Message.h>
#include <OS.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace BPrivate {

class Launcher;

// One request as the roster got it.
struct LaunchRequest {
  std::string signature;  // "(null)" for none
  std::optional<BMessage> message;
  bool askedForTeam = false;
};

class RecordingLauncher {
 public:
  RecordingLauncher();
  ~RecordingLauncher();
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;

  std::vector<LaunchRequest> Requests() const;
  void Clear();
  // What every later request is answered; B_OK at first.
  void SetAnswer(status_t answer);

 private:
  class Stand;
  struct Record {
    mutable std::mutex lock;
    std::vector<LaunchRequest> requests;
    status_t answer = B_OK;
  };

  std::shared_ptr<Record> fRecord;
  std::unique_ptr<Launcher> fPrevious;
};

}  // namespace BPrivate
