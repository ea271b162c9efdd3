// The about box, run in-process through the add-on's own main: the alert
// through the recording display, the browser launch through a launcher
// that records each request.
#include "CapturedOutput.h"

#include "RecordingLauncher.h"

#include "RecordingDisplay.h"
#include "ScopedRecordingDisplay.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Roster.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// P.cpp's main, which the test binary links (see WrappedMain.cpp).
extern "C" int __real_main();

namespace {

using BPrivate::AlertModel;
using BPrivate::RecordedAlert;

constexpr char kOrderPage[] = "https://www.kelvora.example/order/quelldrop";
constexpr char kHomepage[] = "https://www.kelvora.example/";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(be_app, nullptr); }

  // Runs main with the alert answered `answer`; returns main's status.
  // The signature of be_app is taken while the alert is up.
  int RunMain(int32 answer) {
    display->SetAlertHandler([this, answer](const AlertModel&) {
      appSignature = be_app != nullptr ? be_app->Signature() : "(none)";
      return answer;
    });
    int status = -1;
    output = qdtest::CapturedOutput([&] { status = __real_main(); },
                                    {STDOUT_FILENO, STDERR_FILENO});
    return status;
  }

  BPrivate::ScopedRecordingDisplay display;
  std::string appSignature;
  std::string output;
  BPrivate::RecordingLauncher launcher;
};

TEST_F(AboutBoxTest, ShowsTheAboutAlertWithTheApplicationSet) {
  EXPECT_EQ(RunMain(2), 0);
  EXPECT_EQ(appSignature, "application/x-Kelvora.Quelldrop");
  EXPECT_EQ(be_app, nullptr) << "the application object outlived main";

  std::vector<RecordedAlert> alerts = display->Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  const AlertModel& alert = alerts[0].alert;
  EXPECT_EQ(alert.title, "Quelldrop");
  EXPECT_EQ(alert.buttons,
            (std::vector<std::string>{"Register", "Homepage", "Godspeed"}));
  EXPECT_EQ(alert.width, B_WIDTH_AS_USUAL);
  EXPECT_EQ(alert.type, B_INFO_ALERT);

  // Ten lines, empty exactly at 4, 6 and 8, no line feed after the last.
  std::vector<std::string> lines = Lines(alert.text);
  ASSERT_EQ(lines.size(), 10u) << alert.text;
  EXPECT_EQ(lines[0], "Quelldrop");
  EXPECT_EQ(lines[1], "a \"shift-delete\" surrogate Tracker add-on.");
  EXPECT_EQ(lines[4], "Install in /boot/home/config/add-ons/Tracker");
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(lines[i].empty(), i == 3 || i == 5 || i == 7) << lines[i];
  }
  EXPECT_NE(lines[2].find("Kelvora"), std::string::npos) << lines[2];
  EXPECT_NE(lines[8].find("@kelvora.example"), std::string::npos) << lines[8];
  // The homepage line shows the address it opens, without its scheme.
  const std::string shown = std::string(kHomepage).substr(8);
  ASSERT_GT(lines[9].size(), shown.size());
  EXPECT_EQ(lines[9].substr(lines[9].size() - shown.size()), shown);
  EXPECT_EQ(lines[9].find("https://"), std::string::npos);

  EXPECT_TRUE(launcher.Requests().empty());
  EXPECT_EQ(output, "") << "the about box printed something";
}

// Register and Homepage each make one request for the browser; any other
// answer none. A launch that fails changes nothing either.
TEST_F(AboutBoxTest, EachAnswerLaunchesAtMostOnce) {
  struct Case {
    int32 answer;
    const char* address;  // null: no launch
  };
  const Case cases[] = {
      {0, kOrderPage}, {1, kHomepage}, {2, nullptr}, {-1, nullptr},
  };
  for (status_t launchAnswer : {B_OK, B_LAUNCH_FAILED}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "answer " << c.answer << ", launch "
                                      << launchAnswer);
      launcher.Clear();
      launcher.SetAnswer(launchAnswer);
      EXPECT_EQ(RunMain(c.answer), 0);
      EXPECT_EQ(be_app, nullptr);
      EXPECT_EQ(output, "");
      if (c.address == nullptr) {
        EXPECT_TRUE(launcher.Requests().empty());
        continue;
      }
      const std::vector<BPrivate::LaunchRequest> requests = launcher.Requests();
      ASSERT_EQ(requests.size(), 1u);
      const BPrivate::LaunchRequest& request = requests[0];
      EXPECT_EQ(request.signature, "application/x-vnd.Be-NPOS");
      EXPECT_FALSE(request.askedForTeam);
      ASSERT_TRUE(request.message.has_value());
      const BMessage& message = *request.message;
      EXPECT_EQ(message.what, B_ARGV_RECEIVED);
      type_code type = 0;
      int32 count = 0;
      ASSERT_EQ(message.GetInfo("argv", &type, &count), B_OK);
      EXPECT_EQ(type, B_STRING_TYPE);
      EXPECT_EQ(count, 2);
      const char* argv0 = nullptr;
      const char* argv1 = nullptr;
      ASSERT_EQ(message.FindString("argv", 0, &argv0), B_OK);
      ASSERT_EQ(message.FindString("argv", 1, &argv1), B_OK);
      EXPECT_STREQ(argv0, "NetPositive");
      EXPECT_STREQ(argv1, c.address);
      int32 argc = 0;
      ASSERT_EQ(message.FindInt32("argc", &argc), B_OK);
      EXPECT_EQ(argc, 2);
      EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
    }
  }
  EXPECT_EQ(display->CountAlerts(), 8) << "one about alert per run";
}

}  // namespace
