// A whole run in German and in Arabic on each display: the terminal in a
// pseudo-terminal and X11 under a private Xvfb. The question reads in the
// language, with the selected name in it, the Arabic one laid out right
// to left, and the translated Remove removes; the C locale over German
// gives today's English.
#include "ChildProcess.h"
#include "Locales.h"
#include "PtySession.h"
#include "ScreenModel.h"
#include "TempTree.h"
#include "Wait.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would break its headers.
#include "X11Probe.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using qdtest::ChildResult;
using qdtest::RunChild;
using qdtest::TempTree;

struct Speaking {
  const char* name;
  const char* locale;  // LANG
  const char* over;    // a setting over it, or null
  const char* question;  // about an entry named f
  const char* cancel;
  const char* remove;
  const char* removeInitial;  // typed on the terminal
  const char* proceed;        // the first-run notice's one button
  const char* keysHint;       // the start of the terminal's key hint
  bool rightToLeft;
};

const Speaking kGerman{"German", "de_DE.UTF-8", nullptr,
                       "Möchten Sie „f“ wirklich entfernen?",
                       "Abbrechen",
                       "Entfernen",
                       "e",
                       "Weiter",
                       "Links/Rechts/Tab wechseln",
                       false};
const Speaking kArabic{"Arabic", "ar_EG.UTF-8", nullptr,
                       "هل أنت متأكد من أنك تريد حذف «f»؟",
                       "ألغِ",
                       "احذف",
                       "\xD8\xA7",  // alef, the first letter of احذف
                       "تابِع",
                       "يسار/يمين/Tab للتنقل",
                       true};

// The C locale over a language with a catalog: today's English, exactly.
const Speaking kEnglishInC{"EnglishInC", "de_DE.UTF-8", "LC_ALL=C",
                           "Are you sure you want to remove f?",
                           "Cancel", "Remove", "r", "Continue",
                           "Left/Right/Tab move, Enter chooses, 1-2 or initial, "
                           "Esc dismisses",
                           false};

std::vector<std::string> RunEnvironment(const Speaking& language,
                                        const TempTree& tree) {
  std::vector<std::string> settings = {std::string("LANG=") + language.locale};
  if (language.over != nullptr) settings.push_back(language.over);
  std::vector<std::string> env =
      qdtest::LanguageEnvironment({language.locale}, settings);
  env.push_back("XDG_CONFIG_HOME=" + tree.Path("config"));
  return env;
}

const std::vector<std::string> kRemoveF = {QD_TRACKER_FILE, "--tool=quelldrop",
                                           QD_ADDON_FILE, "--", "f"};

void PrintTo(const Speaking& language, std::ostream* out) {
  *out << language.name;
}

std::string LanguageName(const ::testing::TestParamInfo<Speaking>& language) {
  return language.param.name;
}

class LanguagesOnTheTerminal : public ::testing::TestWithParam<Speaking> {};

TEST_P(LanguagesOnTheTerminal, AsksInTheLanguageAndRemovesOnItsRemove) {
  const Speaking& language = GetParam();
  TempTree tree;
  tree.Folder("config");  // no settings yet: the first-run notice shows
  tree.File("f");
  qdtest::PtySession session(80, 24);
  std::vector<std::string> env = RunEnvironment(language, tree);
  env.insert(env.end(), {"BE_DISPLAY=terminal", "TERM=xterm"});
  ASSERT_TRUE(session.Start(kRemoveF, env, tree.Root()));

  ASSERT_TRUE(session.WaitFor(std::string("[ ") + language.proceed + " ]"))
      << session.Text();
  session.Send("\r");
  ASSERT_TRUE(session.WaitFor(language.question)) << session.Text();
  ASSERT_TRUE(session.WaitFor(std::string("[ ") + language.remove + " ]"))
      << session.Text();
  ASSERT_TRUE(session.WaitFor(language.keysHint)) << session.Text();

  // The question as the screen shows it: inside the box, at its right
  // edge in Arabic, and the button row mirrored (Remove, the default,
  // leftmost).
  qdtest::ScreenModel screen(80, 24);
  screen.Feed(session.Raw());
  std::string questionRow, buttonRow;
  for (int y = 0; y < screen.Rows(); ++y) {
    const std::string row = screen.Row(y);
    if (row.find(language.question) != std::string::npos) questionRow = row;
    if (row.find(language.cancel) != std::string::npos) buttonRow = row;
  }
  // The text keeps two columns from the frame, on the side it starts.
  const std::string atTheEdge = std::string(language.question) + "  \u2502";
  const std::string atTheStart = std::string("\u2502  ") + language.question;
  EXPECT_NE(questionRow.find(language.rightToLeft ? atTheEdge : atTheStart),
            std::string::npos)
      << screen.Dump();
  const size_t cancelAt = buttonRow.find(language.cancel);
  const size_t removeAt = buttonRow.find(language.remove);
  ASSERT_NE(removeAt, std::string::npos) << screen.Dump();
  EXPECT_EQ(removeAt < cancelAt, language.rightToLeft) << screen.Dump();

  session.Send(language.removeInitial);
  EXPECT_EQ(session.Wait(), 0) << session.Text();
  EXPECT_FALSE(tree.Exists("f"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagesOnTheTerminal,
                         ::testing::Values(kGerman, kArabic, kEnglishInC),
                         LanguageName);

class LanguagesOnX11 : public ::testing::TestWithParam<Speaking> {
 protected:
  void SetUp() override {
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
    std::string error;
    server = qdtest::XvfbServer::Start(false, &error);
    ASSERT_NE(server, nullptr) << error;
  }
  ChildResult Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    return RunChild(args, {"DISPLAY=" + server->Name()});
  }
  std::unique_ptr<qdtest::XvfbServer> server;
};

TEST_P(LanguagesOnX11, AsksInTheLanguageAndRemovesOnItsRemove) {
  const Speaking& language = GetParam();
  TempTree tree;
  tree.Folder("config");
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  tree.File("f");
  std::vector<std::string> env = RunEnvironment(language, tree);
  env.insert(env.end(), {"BE_DISPLAY=x11", "DISPLAY=" + server->Name()});
  const std::vector<std::string> environment = qdtest::ChildEnvironment(env);
  const std::string folder = tree.Root();
  const pid_t pid = fork();
  if (pid == 0) {
    qdtest::ExecVectors exec(kRemoveF, environment);
    if (chdir(folder.c_str()) == 0)
      execve(exec.args[0], exec.args.data(), exec.envp.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);

  // The question, once it shows with its text published.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  qdtest::X11Probe probe(server->Name().c_str());
  Window alert = None;
  std::string text;
  ASSERT_TRUE(qdtest::WaitUntil(
      [&] {
        std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name",
                                        "^Quelldrop$"})
                                   .out);
        for (std::string id; ids >> id;) {
          text = probe.Utf8Property(std::stoul(id), "_BE_ALERT_TEXT");
          if (!text.empty()) alert = std::stoul(id);
        }
        return alert != None;
      },
      "the question on X11"));
  // The name is set apart (a paragraph of its own) in the published text.
  EXPECT_NE(text.find("\u2068f\u2069"), std::string::npos) << text;
  for (const char* mark : {"\u2068", "\u2069"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
      text.erase(at, std::string_view(mark).size());
  EXPECT_EQ(text, language.question);

  // Cancel, then Remove (the default): mirrored in Arabic, so that the
  // default is leftmost.
  const std::vector<long> buttons = probe.Longs(alert, "_BE_ALERT_BUTTONS");
  ASSERT_EQ(buttons.size(), 8u);
  EXPECT_EQ(buttons[4] < buttons[0], language.rightToLeft);
  const long x = buttons[4] + buttons[6] / 2, y = buttons[5] + buttons[7] / 2;
  Xdotool({"mousemove", "--window", std::to_string(alert), std::to_string(x),
           std::to_string(y), "click", "1"});

  int status = -1;
  ASSERT_TRUE(qdtest::WaitChild(pid, &status, "the run to end"));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(tree.Exists("f"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagesOnX11,
                         ::testing::Values(kGerman, kArabic, kEnglishInC),
                         LanguageName);

}  // namespace
