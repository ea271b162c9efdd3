// RecordingDisplay: a display for tests. It records every alert and
// answers it from a test-set handler or a queue of answers (-1 when
// neither has one), counts beeps, and keeps a history of snapshots of
// every window, one per WindowChanged call.
//
// Modes: kEveryChange (the default) takes the snapshot and clears the
// model's `dirty` inside WindowChanged, so the window side calls again on
// its very next change and the history holds every change in order.
// kFrames behaves like a real display: it leaves `dirty` set until the
// test calls DrawFrame(), so changes in between are coalesced.
//
// Threading: every member may be called from any thread. Hooks and alert
// handlers run on the thread that made the change or ran the alert, with
// no lock of the display held.
#pragma once

// By their place beside this folder: users of this library see no more
// of the layer's insides than the display seam.
#include "../../interface/Display.h"
#include "../../interface/WindowModel.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

struct RecordedAlert {
  AlertModel alert;
  int32 answer = -1;
};

class RecordingDisplay final : public Display {
 public:
  enum class Mode { kEveryChange, kFrames };
  using AlertHandler = std::function<int32(const AlertModel&)>;
  using WindowHook = std::function<void(int32 window, const WindowSnapshot&)>;

  explicit RecordingDisplay(Mode mode = Mode::kEveryChange);

  // Display.
  void AddWindow(std::shared_ptr<WindowModel> model) override;
  void WindowChanged(WindowModel* model) override;
  int32 RunAlert(const AlertModel& alert) override;
  void Beep() override;

  // Alerts. The handler, when set, answers every alert; else the next
  // queued answer; else -1.
  void SetAlertHandler(AlertHandler handler);
  void QueueAnswer(int32 answer);
  std::vector<RecordedAlert> Alerts() const;
  int32 CountAlerts() const;
  int32 CountBeeps() const;

  // Windows, numbered 0, 1, ... in the order they were made.
  int32 CountWindows() const;
  // The snapshots taken so far; the first is the one taken when the
  // window was made.
  std::vector<WindowSnapshot> History(int32 window) const;
  // The model as it is now (not recorded).
  WindowSnapshot Current(int32 window) const;
  int32 CountWindowChanged() const;
  // Called after every snapshot, on the thread that took it.
  void SetWindowHook(WindowHook hook);

  // kFrames: snapshots every dirty window and clears `dirty`, as a real
  // display's frame does. Returns how many windows were drawn.
  int32 DrawFrame();
  // Moves a window as the user would: the display writes the frame.
  void MoveAsUser(int32 window, BPoint leftTop);
  // Asks a window to close as the user would (the close button); does
  // nothing once the window is gone.
  void RequestClose(int32 window);

  // Waits until `count` windows were made, or window `window` is closed
  // (its Quit has run; join its thread to know it has ended). False at
  // the tests' wait bound (testing/Wait.h).
  bool WaitForWindows(int32 count);
  bool WaitForWindowGone(int32 window);

 private:
  std::shared_ptr<WindowModel> Model(int32 window) const;
  int32 IndexOf(const WindowModel* model) const;
  void Record(int32 window, WindowSnapshot snapshot);

  const Mode fMode;
  mutable std::mutex fLock;
  std::condition_variable fChanged;
  std::vector<std::shared_ptr<WindowModel>> fModels;
  std::vector<std::vector<WindowSnapshot>> fHistory;
  std::vector<RecordedAlert> fAlerts;
  std::deque<int32> fAnswers;
  AlertHandler fAlertHandler;
  WindowHook fHook;
  int32 fBeeps = 0;
  int32 fWindowChanged = 0;
};


}  // namespace BPrivate
