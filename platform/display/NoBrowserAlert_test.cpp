// A page asked for with no web browser to open it: the person is told in
// an alert, which names the address so that it can be opened by hand.
#include "RecordingDisplay.h"
#include "ScopedEnv.h"
#include "ScopedRecordingDisplay.h"

#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NoBrowserAlertTest, AFailedBrowserLaunchShowsTheAddress) {
  BPrivate::ScopedRecordingDisplay display;
  qdtest::ScopedEnv browser("BROWSER", "/nonexistent/browser");
  BMessage message(B_ARGV_RECEIVED);
  message.AddString("argv", "NetPositive");
  message.AddString("argv", "https://x.example/order");
  message.AddInt32("argc", 2);
  EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &message),
            B_LAUNCH_FAILED);
  const auto alerts = display->Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].alert.text,
            "No web browser could be started.\n\nTo open the page, copy "
            "this address into a web browser:\nhttps://x.example/order");
  EXPECT_EQ(alerts[0].alert.buttons, std::vector<std::string>{"OK"});
}

}  // namespace
