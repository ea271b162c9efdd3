// ./quelldrop end to end on X11 under a private Xvfb: the alerts answered
// with key presses, the progress window moved with xdotool while the run
// is held stopped, and the next run's window opening where it was left.
#include "ChildProcess.h"
#include "Immutable.h"
#include "RemovalWatch.h"
#include "RunHold.h"
#include "TempTree.h"
#include "Wait.h"
#include "XvfbServer.h"

#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

// After gtest: Xlib's macros would break its headers.
#include "X11Probe.h"

#include <X11/keysym.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using qdtest::ChildResult;
using qdtest::RunChild;
using qdtest::TempTree;

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
};

class QuelldropX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/xdotool", X_OK) != 0) {
      GTEST_SKIP() << "no xdotool";
    }
    std::string error;
    server = qdtest::XvfbServer::Start(false, &error);
    ASSERT_NE(server, nullptr) << error;
    tree.Folder("config");
  }
  void TearDown() override {
    if (fPid > 0) {
      kill(fPid, SIGKILL);
      qdtest::WaitChild(fPid, nullptr, "the killed host");
    }
  }

  ChildResult Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    return RunChild(args, {"DISPLAY=" + server->Name()});
  }
  // Types `key` once window `id` has the keyboard focus, which an alert
  // takes as it maps: a key sent before that may go elsewhere.
  void KeyTo(const std::string& id, const std::string& key) {
    EXPECT_TRUE(qdtest::WaitUntil(
        [&] {
          std::string focus = Xdotool({"getwindowfocus"}).out;
          while (!focus.empty() && focus.back() == '\n') focus.pop_back();
          return focus == id;
        },
        "window " + id + " to have the focus"));
    Xdotool({"key", "--window", id, key});
  }
  std::vector<std::string> VisibleWindows() {
    std::vector<std::string> ids;
    std::istringstream in(
        Xdotool({"search", "--onlyvisible", "--name", "^[Qq]uelldrop$"}).out);
    for (std::string id; in >> id;) ids.push_back(id);
    return ids;
  }
  Geometry GeometryOf(const std::string& id) {
    Geometry g;
    std::istringstream in(Xdotool({"getwindowgeometry", "--shell", id}).out);
    for (std::string line; std::getline(in, line);) {
      int value = std::atoi(line.substr(line.find('=') + 1).c_str());
      if (line.rfind("X=", 0) == 0) g.x = value;
      if (line.rfind("Y=", 0) == 0) g.y = value;
      if (line.rfind("WIDTH=", 0) == 0) g.width = value;
      if (line.rfind("HEIGHT=", 0) == 0) g.height = value;
    }
    return g;
  }
  // The next visible window not seen before, as soon as it shows; none
  // when the run ended first or at the wait bound.
  std::string NextWindow() {
    std::string found;
    qdtest::WaitUntil(
        [&] {
          for (const std::string& id : VisibleWindows()) {
            if (!fSeen.insert(id).second) continue;
            fHolder.reset();  // the run's own connection keeps the server up
            found = id;
            return true;
          }
          if (waitpid(fPid, &fEnded, WNOHANG) != fPid) return false;
          fPid = -1;
          return true;
        },
        "a new window of the run");
    return found;
  }

  // Runs ./quelldrop on `paths` with `env` added; its standard error
  // goes to the file `errors` when one is named.
  void Start(const std::vector<std::string>& paths,
             const std::vector<std::string>& env = {},
             const std::string& errors = "") {
    fSeen.clear();  // a new client may get the last one's window ids
    // The server resets when its last client leaves, and refuses
    // connections while it does: a connection of ours, made once the
    // server takes one again, keeps it up until the run has connected.
    ASSERT_TRUE(qdtest::WaitUntil(
        [&] {
          fHolder = std::make_unique<qdtest::X11Probe>(server->Name().c_str());
          return fHolder->IsOpen();
        },
        "the X server taking a connection"));
    fPid = fork();
    if (fPid == 0) {
      std::string display = "DISPLAY=" + server->Name();
      std::string config = "XDG_CONFIG_HOME=" + tree.Path("config");
      putenv(display.data());
      putenv(config.data());
      setenv("BE_DISPLAY", "x11", 1);
      setenv("QD_BUILD_DIR", QD_BINARY_DIR, 1);
      for (const std::string& each : env) putenv(strdup(each.c_str()));
      if (!errors.empty() && freopen(errors.c_str(), "w", stderr) == nullptr)
        _exit(126);
      std::vector<char*> argv{const_cast<char*>("quelldrop")};
      for (const std::string& path : paths)
        argv.push_back(const_cast<char*>(path.c_str()));
      argv.push_back(nullptr);
      execv(QD_REPO_DIR "/quelldrop", argv.data());
      _exit(127);
    }
  }
  // Stops or resumes the run (the host, which ./quelldrop became). A stop
  // is waited for, so that no thread of the host runs on after it.
  void Hold(bool stop) {
    ASSERT_EQ(kill(fPid, stop ? SIGSTOP : SIGCONT), 0);
    if (!stop) return;
    int status = 0;
    ASSERT_TRUE(qdtest::WaitUntil(
        [&] { return waitpid(fPid, &status, WUNTRACED | WNOHANG) == fPid; },
        "the host to stop"));
    if (!WIFSTOPPED(status)) fPid = -1;
    ASSERT_TRUE(WIFSTOPPED(status)) << "the host ended before it was held";
  }
  pid_t Pid() const { return fPid; }
  // The run's status, once it ended (NextWindow may have seen it end).
  int Finish() {
    int status = fEnded;
    if (fPid > 0) qdtest::WaitChild(fPid, &status, "the host to end");
    fPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // A connection of the test's own for reading windows' properties. A
  // window of the run may go while it is read: that error is no failure
  // (Xlib's default handler would end the test).
  qdtest::X11Probe& Probe() {
    if (fProbe == nullptr) {
      XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
      fProbe = std::make_unique<qdtest::X11Probe>(server->Name().c_str());
    }
    return *fProbe;
  }
  // Every window to the end of the run. An alert publishes its text: the
  // question is answered "Remove", any other alert "OK". The texts, in
  // the order the alerts came.
  // A key pressed in `window`, sent from the probe's connection: a key
  // typed through the server (xdotool's XTEST) to a window that goes
  // meanwhile can stay held down, and its repeats answer the next run's
  // alert before the test sees it.
  void PressKey(Window window, KeySym symbol) {
    ::Display* x = Probe().Connection();
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(x);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(x, symbol);
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
  }
  std::vector<std::string> AnswerEveryAlert() {
    std::vector<std::string> alerts;
    for (std::string id; !(id = NextWindow()).empty();) {
      const Window window = std::stoul(id);
      std::string text = Probe().Utf8Property(window, "_BE_ALERT_TEXT");
      if (text.empty()) continue;  // the progress window
      const bool question = text.rfind("Are you sure", 0) == 0;
      alerts.push_back(std::move(text));
      // Sent again until the alert goes: a key sent as it maps is now and
      // then lost (seen under Xvfb), and a late one finds it gone.
      EXPECT_TRUE(qdtest::WaitUntil(
          [&] {
            if (!Probe().IsMapped(window)) return true;
            PressKey(window, question ? XK_r : XK_Return);
            return false;
          },
          "the alert answered"));
    }
    return alerts;
  }
  // Waits until the progress window is at the given place on screen.
  bool WaitForPosition(const std::string& id, int x, int y) {
    return qdtest::WaitUntil(
        [&] {
          Geometry g = GeometryOf(id);
          return g.x == x && g.y == y;
        },
        "the window at " + std::to_string(x) + "," + std::to_string(y));
  }
  BPoint StoredPoint() {
    BFile file(tree.Path("config/Kelvora.Quelldrop").c_str(), B_READ_ONLY);
    BMessage settings;
    settings.Unflatten(&file);
    BPoint point(-1, -1);
    settings.FindPoint("ProgressWinPoint", &point);
    return point;
  }

  std::unique_ptr<qdtest::XvfbServer> server;
  TempTree tree;

 private:
  pid_t fPid = -1;
  std::set<std::string> fSeen;
  std::unique_ptr<qdtest::X11Probe> fHolder;
  std::unique_ptr<qdtest::X11Probe> fProbe;
  int fEnded = 0;  // the wait status of a run NextWindow saw end
};

TEST_F(QuelldropX11Test, WindowOpensAt100100AndTheNextWhereTheLastWasLeft) {
  tree.Wide("w", 2, 5);
  // Held once the first entry went, while the window is looked at and
  // moved: the window stays as long as the removal does.
  auto hold = std::make_unique<qdtest::RunHold>(tree.Root(), 1);
  Start({tree.Path("w")}, hold->Env());

  std::string notice = NextWindow();
  ASSERT_FALSE(notice.empty()) << "no first-run notice";
  KeyTo(notice, "Return");
  std::string question = NextWindow();
  ASSERT_FALSE(question.empty()) << "no confirmation";
  KeyTo(question, "r");
  std::string progress = NextWindow();
  ASSERT_FALSE(progress.empty()) << "no progress window";
  ASSERT_TRUE(hold->AwaitHeld());
  Geometry first = GeometryOf(progress);
  EXPECT_EQ(first.x, 100);
  EXPECT_EQ(first.y, 100);
  EXPECT_EQ(first.width, 201);
  EXPECT_EQ(first.height, 61);
  Xdotool({"windowmove", progress, "420", "310"});
  EXPECT_TRUE(WaitForPosition(progress, 420, 310))
      << "the window never reached 420,310";
  hold->Release();
  EXPECT_EQ(Finish(), 0);
  EXPECT_FALSE(tree.Exists("w"));
  EXPECT_EQ(StoredPoint(), BPoint(420, 310));

  tree.Wide("v", 2, 5);
  hold.reset();  // its FIFO goes with it
  hold = std::make_unique<qdtest::RunHold>(tree.Root(), 1);
  Start({tree.Path("v")}, hold->Env());
  question = NextWindow();
  ASSERT_FALSE(question.empty()) << "no confirmation";
  KeyTo(question, "Return");  // "Remove", the default
  progress = NextWindow();
  ASSERT_FALSE(progress.empty()) << "no progress window";
  ASSERT_TRUE(hold->AwaitHeld());
  Geometry second = GeometryOf(progress);
  hold->Release();
  EXPECT_EQ(second.x, 420);
  EXPECT_EQ(second.y, 310);
  EXPECT_EQ(Finish(), 0);
  EXPECT_FALSE(tree.Exists("v"));
}

// The X connection lost mid-run (the client killed from the server, as
// an X restart or a logout would): once confirmed, the removal goes on to
// the end without windows and the status says how it went; before the
// confirmation, nothing is removed.
TEST_F(QuelldropX11Test, LostDisplayAfterConfirmationStillCompletesTheRun) {
  {
    BMessage stored;
    stored.AddPoint("ProgressWinPoint", BPoint(420, 310));
    BFile file(tree.Path("config/Kelvora.Quelldrop").c_str(),
               B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(stored.Flatten(&file), B_OK);
  }
  tree.Wide("w", 2, 5);
  qdtest::RunHold hold(tree.Root(), 1);
  Start({tree.Path("w")}, hold.Env());
  std::string question = NextWindow();
  ASSERT_FALSE(question.empty()) << "no confirmation";
  KeyTo(question, "r");
  std::string progress = NextWindow();
  ASSERT_FALSE(progress.empty()) << "no progress window";
  ASSERT_TRUE(hold.AwaitHeld());
  ASSERT_EQ(Xdotool({"windowkill", progress}).status, 0);
  hold.Release();
  EXPECT_EQ(Finish(), 0) << "every selected entry is gone";
  EXPECT_FALSE(tree.Exists("w"));
  EXPECT_EQ(StoredPoint(), BPoint(420, 310)) << "the last known position";

  tree.Wide("v", 2, 2);
  Start({tree.Path("v")});
  question = NextWindow();
  ASSERT_FALSE(question.empty()) << "no confirmation";
  ASSERT_EQ(Xdotool({"windowkill", question}).status, 0);
  EXPECT_EQ(Finish(), 1) << "nothing was removed, and the status says so";
  EXPECT_EQ(tree.Count("v"), 7);
}

// Another client taking the question off the screen, by unmapping or
// destroying its window, is Cancel: nothing is removed, and the status
// says so. Otherwise the run would wait for an answer nobody can give.
TEST_F(QuelldropX11Test, AQuestionTakenOffTheScreenIsCancel) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  struct Case {
    const char* what;
    int (*take)(::Display*, Window);
    std::string folder;
  } cases[] = {
      {"unmapped", XUnmapWindow, "u"},
      {"destroyed", XDestroyWindow, "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.Wide(c.folder, 2, 2);
    Start({tree.Path(c.folder)});
    const std::string question = NextWindow();
    ASSERT_FALSE(question.empty()) << "no confirmation";
    c.take(Probe().Connection(), std::stoul(question));
    XSync(Probe().Connection(), False);
    EXPECT_EQ(Finish(), 1) << "nothing was removed, and the status says so";
    EXPECT_EQ(tree.Count(c.folder), 7);
  }
}

// A run that did not remove everything says so in one alert, whose text
// is read back from the window; one where everything went shows none.
TEST_F(QuelldropX11Test, OutcomeAlertTellsWhatStayedOrWhyNothingStarted) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  tree.Folder("F");
  tree.File("F/locked");
  tree.File("gone");
  std::vector<std::string> stuck{tree.Path("F")};
  std::vector<std::unique_ptr<qdtest::Immutable>> locks;
  locks.push_back(std::make_unique<qdtest::Immutable>(tree.Path("F/locked")));
  for (int i = 0; i < 11; ++i) {
    stuck.push_back(tree.Path("l" + std::to_string(i)));
    tree.File("l" + std::to_string(i));
    locks.push_back(std::make_unique<qdtest::Immutable>(stuck.back()));
  }
  if (!locks.front()->Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;

  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> says, never;  // empty says: no alert at all
  } cases[] = {
      {"no PATH", {}, 2, {"Nothing was selected, so nothing was removed."},
       {"PATH", "--help"}},
      {"paths that do not exist, each named",
       {tree.Path("gone"), tree.Path("m1"), tree.Path("m2"), tree.Path("m3")},
       2,
       {"Nothing was removed.\n\nNot found:\n\u201c" +
        tree.Path("m1") + "\u201d\n\u201c" + tree.Path("m2") +
        "\u201d\n\u201c" + tree.Path("m3") + "\u201d"},
       {"gone"}},
      {"twelve entries stayed", stuck, 1,
       {"Nothing was removed.\n\nProtected against removal:\n"
        "\u201cF/locked\u201d\n\u201cl0\u201d\n",
        "\u201cl8\u201d\n\n\u2026and 2 more."},
       {"l9", "Operation not permitted"}},
      {"a refused path holding \": \", its reason whole after it",
       {tree.Path("a: b") + "/.."}, 2,
       {"\n\u201c" + tree.Path("a: b") + "/..\u201d: ends in . or ..; name "
        "the entry itself"},
       {}},
      {"everything went", {tree.Path("gone")}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.args);
    std::vector<std::string> alerts;
    for (const std::string& text : AnswerEveryAlert())
      if (text.rfind("Are you sure", 0) != 0) alerts.push_back(text);
    EXPECT_EQ(Finish(), c.status);
    // The next run's windows may take these ids again once they are gone.
    EXPECT_TRUE(qdtest::WaitUntil([&] { return VisibleWindows().empty(); },
                                  "the run's windows gone"));
    ASSERT_EQ(alerts.size(), c.says.empty() ? 0u : 1u);
    for (const std::string& part : c.says)
      EXPECT_NE(alerts[0].find(part), std::string::npos) << alerts[0];
    for (const std::string& part : c.never)
      EXPECT_EQ(alerts[0].find(part), std::string::npos) << alerts[0];
  }
}

// A stop signal while the outcome window is up: the removal had ended,
// its status stands, and what stayed is on standard error already.
TEST_F(QuelldropX11Test, SignalWhileTheOutcomeIsShownKeepsTheStatus) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  tree.File("locked");
  qdtest::Immutable lock(tree.Path("locked"));
  if (!lock.Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Start({tree.Path("locked")}, {}, tree.Path("errors"));
    const std::string question = NextWindow();
    ASSERT_FALSE(question.empty()) << "no confirmation";
    EXPECT_TRUE(qdtest::WaitUntil(
        [&] {
          if (!Probe().IsMapped(std::stoul(question))) return true;
          PressKey(std::stoul(question), XK_r);
          return false;
        },
        "the question answered"));
    std::string outcome;
    for (std::string id; outcome.empty() && !(id = NextWindow()).empty();)
      if (!Probe().Utf8Property(std::stoul(id), "_BE_ALERT_TEXT").empty())
        outcome = id;
    ASSERT_FALSE(outcome.empty()) << "no outcome window";
    ASSERT_EQ(kill(Pid(), signal), 0);
    EXPECT_EQ(Finish(), 1);
    EXPECT_NE(qdtest::ReadFile(tree.Path("errors"))
                  .find(tree.Path("locked") +
                        ": not removed: Operation not permitted"),
              std::string::npos)
        << qdtest::ReadFile(tree.Path("errors"));
    EXPECT_TRUE(qdtest::WaitUntil([&] { return VisibleWindows().empty(); },
                                  "the run's windows gone"));
  }
}

// Escape in the progress window, and the window manager's close request
// on it (Alt+F4, its menu), stop the removal as Ctrl-C does: nothing more
// goes, what stayed is told, the status is 130.
//
// Every event goes to its window from the probe's connection: a key typed
// through the server (xdotool's XTEST) to a window that goes meanwhile
// can stay held down, and its repeats would answer the next run's
// question.
TEST_F(QuelldropX11Test, EscapeOrCloseInTheProgressWindowStopsTheRemoval) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  const auto send = [this](const std::string& id, XEvent event) {
    ::Display* x = Probe().Connection();
    event.xany.window = std::stoul(id);
    XSendEvent(x, event.xany.window, False, NoEventMask, &event);
    XSync(x, False);
  };
  const auto key = [&](const std::string& id, KeySym symbol) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.root = DefaultRootWindow(Probe().Connection());
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(Probe().Connection(), symbol);
    send(id, event);
  };
  const auto closeRequest = [&](const std::string& id) {
    ::Display* x = Probe().Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    send(id, event);
  };
  // Sent again until the alert goes: one sent as it maps may be lost.
  const auto answer = [&](const std::string& id, KeySym symbol) {
    return qdtest::WaitUntil(
        [&] {
          if (!Probe().IsMapped(std::stoul(id))) return true;
          key(id, symbol);
          return false;
        },
        "the alert answered");
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> ask;
    std::string folder;
  } cases[] = {
      {"Escape", [&](const std::string& id) { key(id, XK_Escape); }, "e"},
      {"the close request", closeRequest, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.Wide(c.folder, 100, 1000);
    Start({tree.Path(c.folder)});
    const std::string question = NextWindow();
    ASSERT_FALSE(question.empty()) << "no confirmation";
    qdtest::RemovalWatch watched;
    watched.Watch(tree.Path(c.folder));
    EXPECT_TRUE(answer(question, XK_r));
    // Asked while the run is held once the walk has begun: it cannot end
    // before the display thread has read the request.
    ASSERT_TRUE(watched.FirstRemoval());
    ASSERT_NO_FATAL_FAILURE(Hold(true));
    const std::string progress = NextWindow();
    ASSERT_FALSE(progress.empty()) << "no progress window";
    c.ask(progress);
    Hold(false);
    const std::string outcome = NextWindow();
    ASSERT_FALSE(outcome.empty()) << "no outcome alert";
    const std::string text =
        Probe().Utf8Property(std::stoul(outcome), "_BE_ALERT_TEXT");
    EXPECT_NE(text.find("\u201c" + c.folder + "\u201d"), std::string::npos)
        << text;
    EXPECT_TRUE(answer(outcome, XK_Return));
    EXPECT_EQ(Finish(), 130);
    EXPECT_GT(tree.Count(c.folder), 1000) << "the removal went on";
  }
}

// A name holding line breaks cannot write lines of the question on X11
// either: the alert carries it escaped on the question's one line, and
// Remove removes exactly that entry.
TEST_F(QuelldropX11Test, ANameWithLineBreaksShowsEscapedInTheQuestion) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  const std::string name = "r.pdf?\n\nOnly its cache goes.\nContinue";
  tree.File(name);
  tree.File("keep");
  Start({tree.Path(name)});
  const std::vector<std::string> alerts = AnswerEveryAlert();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(alerts, std::vector<std::string>{
                        "Are you sure you want to remove \u2068"
                        "r.pdf?\\n\\nOnly its cache goes.\\nContinue"
                        "\u2069?"});
  EXPECT_FALSE(tree.Exists(name));
  EXPECT_TRUE(tree.Exists("keep"));
}

}  // namespace
