// Status bar arithmetic, alerts and beep, through the recording display.
#include <Alert.h>
#include <Beep.h>
#include <StatusBar.h>

#include "ScopedRecordingDisplay.h"

#include <gtest/gtest.h>

#include <vector>

using BPrivate::AlertModel;
using BPrivate::ScopedRecordingDisplay;

namespace {

// Each case starts from a fresh bar at 0 of 100 and checks after every step, so a failure shows at
// the step that caused it.
TEST(StatusBarTest, Arithmetic) {
  struct Step {
    enum { kUpdate, kSetMax } op;
    float amount;
    float value;  // expected after the step
    float max;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The maximum limits an update but not a value already reached: at 2 of 2 another update of 1
  // leaves 2, while lowering the maximum to 20 after reaching 50 leaves 50.
  const std::vector<Case> cases = {
      {"updates add their delta against the default maximum",
       {{Step::kUpdate, 1, 1, 100}, {Step::kUpdate, 2.5f, 3.5f, 100}}},
      {"a full bar goes no further",
       {{Step::kSetMax, 2, 0, 2},
        {Step::kUpdate, 1, 1, 2},
        {Step::kUpdate, 1, 2, 2},
        {Step::kUpdate, 1, 2, 2}}},
      {"a second maximum keeps the value reached",
       {{Step::kSetMax, 4, 0, 4},
        {Step::kUpdate, 3, 3, 4},
        {Step::kSetMax, 10, 3, 10},
        {Step::kUpdate, 1, 4, 10}}},
      {"a smaller maximum keeps the value too",
       {{Step::kUpdate, 50, 50, 100}, {Step::kSetMax, 20, 50, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BStatusBar bar(BRect(5, 20, 195, 40), "bar");
    EXPECT_EQ(bar.CurrentValue(), 0);
    EXPECT_EQ(bar.MaxValue(), 100);
    for (const Step& step : c.steps) {
      if (step.op == Step::kUpdate) {
        bar.Update(step.amount);
      } else {
        bar.SetMaxValue(step.amount);
      }
      EXPECT_EQ(bar.CurrentValue(), step.value);
      EXPECT_EQ(bar.MaxValue(), step.max);
    }
  }
}

TEST(StatusBarTest, GivenTextsReplaceAndMissingOnesStay) {
  BStatusBar bar(BRect(), "bar", "label", "trailing label");
  bar.Update(1, "text", "trailing");
  // Passes no texts, so both given by the call before must survive it.
  bar.Update(1);
  EXPECT_STREQ(bar.Text(), "text");
  EXPECT_STREQ(bar.TrailingText(), "trailing");
  bar.Update(1, "other");
  EXPECT_STREQ(bar.Text(), "other");
  EXPECT_STREQ(bar.TrailingText(), "trailing");
  EXPECT_STREQ(bar.Label(), "label");
  EXPECT_STREQ(bar.TrailingLabel(), "trailing label");
}

TEST(AlertTest, GoReturnsTheAnswerAndRecordsTheQuestion) {
  struct Case {
    int32 answer;  // what the display says
    int32 expected;
  };
  // Two buttons make 0 and 1 the valid answers; a number outside that range, 2 as well as -7,
  // comes back as -1.
  const std::vector<Case> cases = {{0, 0}, {1, 1}, {-1, -1}, {2, -1}, {-7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScopedRecordingDisplay display;
    // Queued before Go, which asks the display while it runs.
    display->QueueAnswer(c.answer);
    auto* alert = new BAlert("Sample", "Are you sure?", "Cancel", "Rename",
                             nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
    EXPECT_EQ(alert->Go(), c.expected);  // Go deletes the alert
    ASSERT_EQ(display->CountAlerts(), 1);
    // Taken from the display's record, since the alert itself is gone by now.
    const AlertModel asked = display->Alerts()[0].alert;
    EXPECT_EQ(asked.title, "Sample");
    EXPECT_EQ(asked.text, "Are you sure?");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Cancel", "Rename"}));
    EXPECT_EQ(asked.type, B_STOP_ALERT);
  }
}

TEST(AlertTest, ButtonsStopAtTheFirstMissingOneAndNoneAsksNobody) {
  ScopedRecordingDisplay display;
  // Answers with the index of the last button, so the result of Go also tells how many buttons
  // arrived: one gives 0, three give 2.
  display->SetAlertHandler([](const AlertModel& alert) {
    return static_cast<int32>(alert.buttons.size()) - 1;  // the default
  });
  // The null second button ends the list and "Three" is dropped; had it been kept, the answer
  // would be 1.
  EXPECT_EQ((new BAlert("t", "x", "One", nullptr, "Three"))->Go(), 0);
  EXPECT_EQ((new BAlert("t", "x", "A", "B", "C"))->Go(), 2);
  // With no buttons the handler is not called, which is why only two alerts are counted below.
  EXPECT_EQ((new BAlert("t", "x", nullptr))->Go(), -1);
  EXPECT_EQ(display->CountAlerts(), 2);
}

TEST(AlertTest, UnansweredAlertsAreDismissed) {
  ScopedRecordingDisplay display;
  // Neither an answer nor a handler is set, and Go still returns instead of waiting.
  EXPECT_EQ((new BAlert("t", "x", "OK"))->Go(), -1);
}

TEST(BeepTest, BeepsAreCounted) {
  ScopedRecordingDisplay display;
  EXPECT_EQ(beep(), B_OK);
  EXPECT_EQ(beep(), B_OK);
  EXPECT_EQ(display->CountBeeps(), 2);
}

}  // namespace
