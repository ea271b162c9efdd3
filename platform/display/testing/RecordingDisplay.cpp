/*
 * Turns calls from the window side into data a test can read, wait on or react to. AddWindow,
 * WindowChanged and DrawFrame each take a snapshot and pass it to Record, which appends it to the
 * window's history, wakes waiting threads and then calls the hook. A window's number is its index
 * in both fModels and fHistory, which grow together and never shrink, so a number stays good after
 * the window closes. One mutex, fLock, guards all of this state; snapshots, hooks and alert
 * handlers run with it released, so a hook or handler may call back into the display.
 */
#include "RecordingDisplay.h"

#include "Wait.h"

namespace BPrivate {

using qdtest::kWaitBound;

RecordingDisplay::RecordingDisplay(Mode mode) : fMode(mode) {}

void RecordingDisplay::AddWindow(std::shared_ptr<WindowModel> model) {
  // Taken before the block below moves `model` away.
  WindowSnapshot first = WindowSnapshot::Take(*model, fMode == Mode::kEveryChange);
  int32 window;
  {
    std::lock_guard<std::mutex> hold(fLock);
    window = static_cast<int32>(fModels.size());
    fModels.push_back(std::move(model));
    fHistory.emplace_back();
  }
  // Record locks fLock itself, so it has to run after the block: std::mutex is not recursive.
  // Until it has run, the window is counted but its history is still empty.
  Record(window, std::move(first));
}

void RecordingDisplay::WindowChanged(WindowModel* model) {
  const int32 window = IndexOf(model);
  {
    std::lock_guard<std::mutex> hold(fLock);
    // Counts calls for models that were never added too; those return below without a snapshot.
    ++fWindowChanged;
  }
  if (window < 0) return;
  Record(window, WindowSnapshot::Take(*model, fMode == Mode::kEveryChange));
}

// The answer is chosen under the lock, but the handler runs outside it, and the alert is recorded
// only once answered, so CountAlerts leaves out one still running. With no handler and 1, 0
// queued, three alerts get 1, 0 and -1.
int32 RecordingDisplay::RunAlert(const AlertModel& alert) {
  AlertHandler handler;
  int32 answer = -1;
  {
    std::lock_guard<std::mutex> hold(fLock);
    handler = fAlertHandler;
    // A set handler leaves the queue untouched, so queued answers are still there once the handler
    // is cleared.
    if (!handler && !fAnswers.empty()) {
      answer = fAnswers.front();
      fAnswers.pop_front();
    }
  }
  if (handler) answer = handler(alert);
  std::lock_guard<std::mutex> hold(fLock);
  fAlerts.push_back(RecordedAlert{alert, answer});
  fChanged.notify_all();
  return answer;
}

void RecordingDisplay::Beep() {
  std::lock_guard<std::mutex> hold(fLock);
  ++fBeeps;
}

void RecordingDisplay::SetAlertHandler(AlertHandler handler) {
  std::lock_guard<std::mutex> hold(fLock);
  fAlertHandler = std::move(handler);
}

void RecordingDisplay::QueueAnswer(int32 answer) {
  std::lock_guard<std::mutex> hold(fLock);
  fAnswers.push_back(answer);
}

std::vector<RecordedAlert> RecordingDisplay::Alerts() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fAlerts;
}

int32 RecordingDisplay::CountAlerts() const {
  std::lock_guard<std::mutex> hold(fLock);
  return static_cast<int32>(fAlerts.size());
}

int32 RecordingDisplay::CountBeeps() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fBeeps;
}

int32 RecordingDisplay::CountWindows() const {
  std::lock_guard<std::mutex> hold(fLock);
  return static_cast<int32>(fModels.size());
}

std::vector<WindowSnapshot> RecordingDisplay::History(int32 window) const {
  std::lock_guard<std::mutex> hold(fLock);
  if (window < 0 || window >= static_cast<int32>(fHistory.size())) return {};
  return fHistory[static_cast<size_t>(window)];
}

WindowSnapshot RecordingDisplay::Current(int32 window) const {
  std::shared_ptr<WindowModel> model = Model(window);
  if (model == nullptr) return {};
  // Passing false leaves `dirty` as it is, so looking at a window does not swallow a frame that
  // DrawFrame has yet to take.
  return WindowSnapshot::Take(*model, false);
}

int32 RecordingDisplay::CountWindowChanged() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fWindowChanged;
}

void RecordingDisplay::SetWindowHook(WindowHook hook) {
  std::lock_guard<std::mutex> hold(fLock);
  fHook = std::move(hook);
}

int32 RecordingDisplay::DrawFrame() {
  std::vector<std::shared_ptr<WindowModel>> models;
  {
    std::lock_guard<std::mutex> hold(fLock);
    // Copying the shared pointers keeps the models alive while fLock is released; a window added
    // meanwhile waits for the next call.
    models = fModels;
  }
  int32 drawn = 0;
  for (size_t i = 0; i < models.size(); ++i) {
    // Clean windows gain no history entry: with windows 0 and 2 of three dirty, two snapshots are
    // recorded and 2 is returned.
    if (!models[i]->dirty.load()) continue;
    Record(static_cast<int32>(i), WindowSnapshot::Take(*models[i], true));
    ++drawn;
  }
  return drawn;
}

void RecordingDisplay::MoveAsUser(int32 window, BPoint leftTop) {
  std::shared_ptr<WindowModel> model = Model(window);
  if (model == nullptr) return;
  std::lock_guard<std::mutex> hold(model->lock);
  // Writes the model only; no snapshot is recorded here.
  model->frame.OffsetTo(leftTop);
}

void RecordingDisplay::RequestClose(int32 window) {
  std::shared_ptr<WindowModel> model = Model(window);
  if (model == nullptr) return;
  std::lock_guard<std::mutex> hold(model->lock);
  // Runs under the model's lock, a std::mutex, so the callback must not take that lock again.
  if (model->requestClose) model->requestClose();
}

bool RecordingDisplay::WaitForWindows(int32 count) {
  std::unique_lock<std::mutex> hold(fLock);
  // fChanged is also notified for snapshots and alerts, so the predicate decides whether the wait
  // is over.
  return fChanged.wait_for(hold, kWaitBound, [&] {
    return static_cast<int32>(fModels.size()) >= count;
  });
}

bool RecordingDisplay::WaitForWindowGone(int32 window) {
  // Makes sure fHistory[window] exists before it is indexed: window 2 needs three windows. Each of
  // the two waits has its own kWaitBound.
  if (!WaitForWindows(window + 1)) return false;
  std::unique_lock<std::mutex> hold(fLock);
  return fChanged.wait_for(hold, kWaitBound, [&] {
    // Looked up afresh on each wake-up, since adding a window can reallocate fHistory.
    const auto& history = fHistory[static_cast<size_t>(window)];
    return !history.empty() && history.back().closed;
  });
}

std::shared_ptr<WindowModel> RecordingDisplay::Model(int32 window) const {
  std::lock_guard<std::mutex> hold(fLock);
  if (window < 0 || window >= static_cast<int32>(fModels.size()))
    return nullptr;
  return fModels[static_cast<size_t>(window)];
}

int32 RecordingDisplay::IndexOf(const WindowModel* model) const {
  std::lock_guard<std::mutex> hold(fLock);
  for (size_t i = 0; i < fModels.size(); ++i)
    if (fModels[i].get() == model) return static_cast<int32>(i);
  return -1;
}

// `window` must be a valid index. The hook is copied so that it can run unlocked, even if
// SetWindowHook replaces it meanwhile. Waiters are notified before the hook is called, so a wait
// can return before the hook has finished.
void RecordingDisplay::Record(int32 window, WindowSnapshot snapshot) {
  WindowHook hook;
  {
    std::lock_guard<std::mutex> hold(fLock);
    fHistory[static_cast<size_t>(window)].push_back(snapshot);
    hook = fHook;
    fChanged.notify_all();
  }
  if (hook) hook(window, snapshot);
}

}  // namespace BPrivate
