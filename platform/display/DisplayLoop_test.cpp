// The display thread that every real display runs on, driven through a
// backend that records what it is asked to do.
#include "display/DisplayLoop.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace BPrivate {
namespace {

// What the display thread did, shared with the test's thread.
struct Log {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> paints;  // titles, "closed" for a last call
  std::vector<std::promise<int32>> alerts;
  size_t answered = 0;  // the first ones, answered in order
  bool destroyed = false;

  void AnswerNext(int32 answer) {
    std::lock_guard<std::mutex> hold(lock);
    alerts[answered++].set_value(answer);
  }

  template <typename Done>
  bool WaitUntil(Done done) {
    std::unique_lock<std::mutex> hold(lock);
    // A bound only so that a broken loop fails instead of hanging.
    return changed.wait_for(hold, std::chrono::seconds(60), [&] { return done(); });
  }
};

// Answers nothing by itself: the test answers the alerts it was given.
class RecordingBackend final : public DisplayBackend {
 public:
  explicit RecordingBackend(Log& log) : fLog(log) {}
  // As every backend does: what is still asking is dismissed.
  ~RecordingBackend() override {
    std::lock_guard<std::mutex> hold(fLog.lock);
    while (fLog.answered < fLog.alerts.size())
      fLog.alerts[fLog.answered++].set_value(-1);
    fLog.destroyed = true;
    fLog.changed.notify_all();
  }
  int InputFd() const override { return -1; }
  void ReadInput() override {}
  void StartAlert(const AlertModel&, std::promise<int32> answer) override {
    std::lock_guard<std::mutex> hold(fLog.lock);
    fLog.alerts.push_back(std::move(answer));
    fLog.changed.notify_all();
  }
  void Beep() override {}
  void Paint(const std::shared_ptr<WindowModel>&,
             const WindowSnapshot& state) override {
    std::lock_guard<std::mutex> hold(fLog.lock);
    fLog.paints.push_back(state.closed ? "closed" : state.title);
    fLog.changed.notify_all();
  }

 private:
  Log& fLog;
};

std::unique_ptr<DisplayLoop> Started(Log& log) {
  std::string error;
  std::unique_ptr<DisplayLoop> loop = DisplayLoop::Make(60, &error);
  EXPECT_NE(loop, nullptr) << error;
  if (loop != nullptr) {
    EXPECT_TRUE(loop->Start(std::make_unique<RecordingBackend>(log), &error))
        << error;
  }
  return loop;
}

TEST(DisplayLoopTest, AlertsWaitForTheBackendsAnswerAndEndWithTheDisplay) {
  Log log;
  std::unique_ptr<DisplayLoop> loop = Started(log);
  ASSERT_NE(loop, nullptr);
  AlertModel alert;
  alert.buttons = {"Cancel", "OK"};
  int32 first = -2, second = -2;
  qdtest::TestThread asking([&] {
    first = loop->RunAlert(alert);
    second = loop->RunAlert(alert);
  });
  ASSERT_TRUE(log.WaitUntil([&] { return log.alerts.size() == 1; }));
  log.AnswerNext(1);
  ASSERT_TRUE(log.WaitUntil([&] { return log.alerts.size() == 2; }));
  // The second is still asking when the display ends: the backend goes
  // with the display thread and dismisses it.
  loop.reset();
  qdtest::JoinWithin(asking, "the alerts to be answered");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, -1);
  EXPECT_TRUE(log.destroyed);

  AlertModel none;  // no buttons: nothing to wait for
  Log idle;
  std::unique_ptr<DisplayLoop> other = Started(idle);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->RunAlert(none), -1);
}

TEST(DisplayLoopTest, AWindowIsPaintedWhenAddedAndLastWhenClosed) {
  Log log;
  std::unique_ptr<DisplayLoop> loop = Started(log);
  ASSERT_NE(loop, nullptr);
  auto model = std::make_shared<WindowModel>();
  model->title = "Shown";
  loop->AddWindow(model);
  ASSERT_TRUE(log.WaitUntil([&] { return log.paints.size() == 1; }));
  {
    std::lock_guard<std::mutex> hold(model->lock);
    model->closed = true;
  }
  model->dirty = true;
  loop->WindowChanged(model.get());
  ASSERT_TRUE(log.WaitUntil([&] { return log.paints.size() == 2; }));
  // Dropped after its last paint: a later change is not painted.
  loop->WindowChanged(model.get());
  loop.reset();
  EXPECT_EQ(log.paints, (std::vector<std::string>{"Shown", "closed"}));
  EXPECT_EQ(model.use_count(), 1);
}

// Without its wake-up the display thread could never hear of an alert:
// the display is refused, with a reason, instead of leaving RunAlert
// waiting for ever.
TEST(DisplayLoopTest, NoWakeUpMeansNoDisplay) {
  // No virtual call may run in the child once the limit is set: UBSan
  // checks a vtable's memory through a pipe of its own, and with no
  // descriptor left would call the object bad. Make refuses before it
  // makes any object with one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rlimit none{};  // no descriptor can be made
        ::setrlimit(RLIMIT_NOFILE, &none);
        std::string error;
        const bool refused = DisplayLoop::Make(60, &error) == nullptr &&
                             error.find("wake-up") != std::string::npos;
        std::_Exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace BPrivate
