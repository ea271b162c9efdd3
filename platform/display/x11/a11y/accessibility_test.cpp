// ./quelldrop on X11 as a screen reader meets it: a private Xvfb, a
// private session bus with the accessibility bus on it, and libatspi,
// the library screen readers read the bus with. The alerts are found,
// read and answered through the bus alone; the progress bar is read
// while the removal is held, one step at a time, by tracing its thread.
#include "AccessibilityBus.h"
#include "ChildProcess.h"
#include "TempTree.h"
#include "Wait.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// After gtest: these define macros that would break its headers.
#include "X11Probe.h"

#include <atspi/atspi.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// libdbus (1.14), under libatspi in this process, takes its own locks in
// an order ThreadSanitizer calls a cycle; they are libdbus's, not ours.
extern "C" const char* __tsan_default_suppressions() {
  return "deadlock:libdbus-1.so\n";
}

namespace {

using qdtest::TempTree;

// An event as seen: its type, detail and the object it came from (one
// reference, dropped with the record).
struct Seen {
  std::string type;
  int detail1 = 0;
  std::shared_ptr<AtspiAccessible> source;
};

std::shared_ptr<AtspiAccessible> Hold(AtspiAccessible* object) {
  return {object, [](AtspiAccessible* o) {
            if (o != nullptr) g_object_unref(o);
          }};
}

std::string Take(gchar* text) {
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

std::string NameOf(AtspiAccessible* object) {
  return Take(atspi_accessible_get_name(object, nullptr));
}

AtspiRole RoleOf(AtspiAccessible* object) {
  return atspi_accessible_get_role(object, nullptr);
}

bool HasState(AtspiAccessible* object, AtspiStateType state) {
  AtspiStateSet* set = atspi_accessible_get_state_set(object);
  const bool has = atspi_state_set_contains(set, state);
  g_object_unref(set);
  return has;
}

std::vector<std::shared_ptr<AtspiAccessible>> Children(AtspiAccessible* of) {
  std::vector<std::shared_ptr<AtspiAccessible>> children;
  const gint count = atspi_accessible_get_child_count(of, nullptr);
  for (gint i = 0; i < count; ++i)
    children.push_back(
        Hold(atspi_accessible_get_child_at_index(of, i, nullptr)));
  return children;
}

std::vector<std::shared_ptr<AtspiAccessible>> ChildrenWithRole(
    AtspiAccessible* of, AtspiRole role) {
  std::vector<std::shared_ptr<AtspiAccessible>> found;
  for (auto& child : Children(of))
    if (child != nullptr && RoleOf(child.get()) == role) found.push_back(child);
  return found;
}

std::string TextOf(AtspiAccessible* object) {
  AtspiText* text = atspi_accessible_get_text_iface(object);
  if (text == nullptr) return "";
  std::string all = Take(atspi_text_get_text(text, 0, -1, nullptr));
  g_object_unref(text);
  return all;
}

double ValueOf(AtspiAccessible* object, bool maximum = false) {
  AtspiValue* value = atspi_accessible_get_value_iface(object);
  if (value == nullptr) return -1;
  const double number = maximum
                            ? atspi_value_get_maximum_value(value, nullptr)
                            : atspi_value_get_current_value(value, nullptr);
  g_object_unref(value);
  return number;
}

// The events the suite listens to, in the order they came.
std::vector<Seen>& Events() {
  static std::vector<Seen> events;
  return events;
}

void Record(AtspiEvent* event, void*) {
  Events().push_back({event->type != nullptr ? event->type : "",
                      event->detail1,
                      Hold(event->source != nullptr
                               ? ATSPI_ACCESSIBLE(g_object_ref(event->source))
                               : nullptr)});
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

constexpr const char* kListened[] = {
    "window:activate", "focus:", "object:state-changed:focused",
    "object:property-change:accessible-value"};

// Holds one thread of another process with ptrace, letting it run one
// system call at a time, while the rest of that process (its display
// and its accessibility thread) runs on.
class HeldThread {
 public:
  explicit HeldThread(pid_t tid) : fTid(tid) {
    fHeld = ptrace(PTRACE_SEIZE, tid, nullptr,
                   reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) == 0;
    if (fHeld) fHeld = ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) == 0;
    if (fHeld) fHeld = WaitStop();
  }
  ~HeldThread() { Release(); }
  // Lets the thread run freely again.
  void Release() {
    if (fHeld) ptrace(PTRACE_DETACH, fTid, nullptr, nullptr);
    fHeld = false;
  }
  bool IsHeld() const { return fHeld; }

  // Lets the thread run until it is about to make system call `number`
  // for the `count`-th time from now; false if it ended first.
  bool RunUntilCall(long number, int count) {
    while (fHeld) {
      if (ptrace(PTRACE_SYSCALL, fTid, nullptr,
                 reinterpret_cast<void*>(static_cast<long>(fSignal))) != 0)
        return fHeld = false;
      fSignal = 0;
      if (!WaitStop()) return false;
      __ptrace_syscall_info info{};
      if (fLastWasSyscall &&
          ptrace(PTRACE_GET_SYSCALL_INFO, fTid,
                 reinterpret_cast<void*>(sizeof info), &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_ENTRY &&
          static_cast<long>(info.entry.nr) == number && --count == 0)
        return true;
    }
    return false;
  }

 private:
  // Waits for the thread's next stop; a signal meant for it is passed on
  // when it is resumed.
  bool WaitStop() {
    int status = 0;
    bool stopped = qdtest::WaitUntil(
        [&] { return waitpid(fTid, &status, __WALL | WNOHANG) == fTid; },
        "the held thread to stop");
    if (!stopped || !WIFSTOPPED(status)) return fHeld = false;
    const int signal = WSTOPSIG(status);
    fLastWasSyscall = signal == (SIGTRAP | 0x80);
    const bool eventStop = (status >> 16) != 0;
    if (!fLastWasSyscall && !eventStop && signal != SIGTRAP) fSignal = signal;
    return true;
  }

  const pid_t fTid;
  bool fHeld = false;
  bool fLastWasSyscall = false;
  int fSignal = 0;
};

// The tasks of `pid` other than its main one that sit in system call
// `number` now.
std::vector<pid_t> TasksInCall(pid_t pid, long number) {
  std::vector<pid_t> tasks;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const pid_t tid = std::stoi(entry.path().filename());
    if (tid == pid) continue;
    const std::string call = qdtest::ReadFile(entry.path() / "syscall");
    if (std::atol(call.c_str()) == number &&
        call.find(' ') != std::string::npos)
      tasks.push_back(tid);
  }
  return tasks;
}

// Runs ./quelldrop on X11 as a file manager would, its standard error
// kept in a file of the scratch tree.
class RunFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    if (fPid > 0) {
      kill(fPid, SIGKILL);
      qdtest::WaitChild(fPid, nullptr, "the killed host");
    }
  }

  // Starts ./quelldrop on `paths`; `env` holds NAME=VALUE to set and NAME
  // alone to unset.
  void Start(const std::vector<std::string>& paths,
             const std::vector<std::string>& env = {}) {
    const std::string errors = tree.Path("stderr");
    fPid = fork();
    if (fPid == 0) {
      int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, STDERR_FILENO);
      setenv("XDG_CONFIG_HOME", tree.Path("config").c_str(), 1);
      setenv("BE_DISPLAY", "x11", 1);
      setenv("QD_BUILD_DIR", QD_BINARY_DIR, 1);
      for (const std::string& change : env) {
        const size_t equals = change.find('=');
        if (equals == std::string::npos)
          unsetenv(change.c_str());
        else
          setenv(change.substr(0, equals).c_str(),
                 change.substr(equals + 1).c_str(), 1);
      }
      std::vector<char*> argv{const_cast<char*>("quelldrop")};
      for (const std::string& path : paths)
        argv.push_back(const_cast<char*>(path.c_str()));
      argv.push_back(nullptr);
      execv(QD_REPO_DIR "/quelldrop", argv.data());
      _exit(127);
    }
  }
  int Finish() {
    int status = -1;
    qdtest::WaitChild(fPid, &status, "the run to end");
    fPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  TempTree tree;
  pid_t fPid = -1;
};

class AccessibilityTest : public RunFixture {
 protected:
  static void SetUpTestSuite() {
    fServer = qdtest::XvfbServer::Start(false, &fError).release();
    if (fServer == nullptr) return;
    // The server resets when its last client leaves; this connection
    // keeps it up between the runs.
    fHolder = new qdtest::X11Probe(fServer->Name().c_str());
    fBus = qdtest::AccessibilityBus::Start(&fError).release();
    if (fBus == nullptr) return;
    atspi_init();
    fListener = atspi_event_listener_new(Record, nullptr, nullptr);
    for (const char* type : kListened)
      atspi_event_listener_register(fListener, type, nullptr);
  }
  static void TearDownTestSuite() {
    if (fListener != nullptr) {
      for (const char* type : kListened)
        atspi_event_listener_deregister(fListener, type, nullptr);
      g_object_unref(fListener);
      Events().clear();
      atspi_exit();
    }
    delete fBus;
    delete fHolder;
    delete fServer;
  }

  void SetUp() override {
    ASSERT_NE(fBus, nullptr) << fError;
    Events().clear();
    tree.Folder("config");
  }
  void TearDown() override {
    Events().clear();
    RunFixture::TearDown();
  }

  bool FromRun(AtspiAccessible* object) {
    return object != nullptr &&
           atspi_accessible_get_process_id(object, nullptr) ==
               static_cast<guint>(fPid);
  }

  // Runs the bus's events until one of `type` from the run, matching
  // `also`, comes after those already looked at; that event's source.
  std::shared_ptr<AtspiAccessible> WaitForEvent(
      const std::string& type,
      const std::function<bool(const Seen&)>& also = nullptr) {
    std::shared_ptr<AtspiAccessible> found;
    qdtest::WaitUntil(
        [&] {
          while (g_main_context_iteration(nullptr, FALSE)) {
          }
          for (; fLooked < Events().size(); ++fLooked) {
            const Seen& seen = Events()[fLooked];
            if (seen.type.rfind(type, 0) != 0 || !FromRun(seen.source.get()))
              continue;
            if (also && !also(seen)) continue;
            found = seen.source;
            ++fLooked;
            return true;
          }
          return false;
        },
        "the event " + type);
    return found;
  }
  // The module announces the active alert and its focus again each time
  // the bridge gains listeners, which under load can be after the test
  // has moved on: a wait names the alert it waits for (by its buttons),
  // or the button the focus is to reach, so that such a repeat of an
  // earlier state is passed over.
  std::shared_ptr<AtspiAccessible> WaitForAlert(size_t buttons) {
    return WaitForEvent("window:activate", [buttons](const Seen& seen) {
      return RoleOf(seen.source.get()) == ATSPI_ROLE_ALERT &&
             ChildrenWithRole(seen.source.get(), ATSPI_ROLE_PUSH_BUTTON)
                     .size() == buttons;
    });
  }
  std::shared_ptr<AtspiAccessible> WaitForFocusOn(const std::string& button) {
    return WaitForEvent("object:state-changed:focused",
                        [&button](const Seen& seen) {
                          return seen.detail1 == 1 &&
                                 NameOf(seen.source.get()) == button;
                        });
  }

  // The run's application on the bus, by its process.
  std::shared_ptr<AtspiAccessible> Application() {
    std::shared_ptr<AtspiAccessible> desktop = Hold(atspi_get_desktop(0));
    for (auto& app : Children(desktop.get()))
      if (FromRun(app.get())) return app;
    return nullptr;
  }

  // Sends `key` to the window with the keyboard focus (the alert).
  void Key(const std::string& key) {
    qdtest::RunChild({"/usr/bin/xdotool", "key", key}, {"DISPLAY=" + fServer->Name()});
  }

  size_t fLooked = 0;  // events before this one were looked at

  static inline qdtest::XvfbServer* fServer = nullptr;
  static inline qdtest::X11Probe* fHolder = nullptr;
  static inline qdtest::AccessibilityBus* fBus = nullptr;
  static inline AtspiEventListener* fListener = nullptr;
  static inline std::string fError;
};

// The question as a screen reader gets it: the application by its name,
// the alert by its role, the whole question with the name in it, the
// buttons with their labels, the focus on the default one and kept as
// Tab moves it, and Remove pressed through its action.
TEST_F(AccessibilityTest, QuestionIsReadAndAnsweredThroughTheBus) {
  tree.File("config/Kelvora.Quelldrop");
  tree.File("Mars Landing.txt");
  Start({tree.Path("Mars Landing.txt")});

  std::shared_ptr<AtspiAccessible> alert = WaitForAlert(2);
  ASSERT_NE(alert, nullptr);
  std::shared_ptr<AtspiAccessible> app = Application();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(RoleOf(app.get()), ATSPI_ROLE_APPLICATION);
  EXPECT_EQ(NameOf(app.get()), "Quelldrop");
  EXPECT_EQ(ChildrenWithRole(app.get(), ATSPI_ROLE_ALERT).size(), 1u);
  EXPECT_TRUE(HasState(alert.get(), ATSPI_STATE_ACTIVE));

  auto labels = ChildrenWithRole(alert.get(), ATSPI_ROLE_LABEL);
  ASSERT_EQ(labels.size(), 1u);
  const std::string question = TextOf(labels[0].get());
  EXPECT_EQ(question.rfind("Are you sure", 0), 0u) << question;
  EXPECT_NE(question.find("Mars Landing.txt"), std::string::npos) << question;

  auto buttons = ChildrenWithRole(alert.get(), ATSPI_ROLE_PUSH_BUTTON);
  ASSERT_EQ(buttons.size(), 2u);
  AtspiAccessible* cancel = buttons[0].get();
  AtspiAccessible* remove = buttons[1].get();
  EXPECT_EQ(NameOf(cancel), "Cancel");
  EXPECT_EQ(NameOf(remove), "Remove");

  // The default button has the focus as the alert comes up, and the
  // screen reader is told so.
  std::shared_ptr<AtspiAccessible> focused = WaitForEvent("focus:");
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(NameOf(focused.get()), "Remove");
  for (AtspiAccessible* button : {cancel, remove})
    EXPECT_TRUE(HasState(button, ATSPI_STATE_FOCUSABLE)) << NameOf(button);
  EXPECT_TRUE(HasState(remove, ATSPI_STATE_FOCUSED));
  EXPECT_FALSE(HasState(cancel, ATSPI_STATE_FOCUSED));

  // Tab on the keyboard moves it, and the bus follows.
  Key("Tab");
  focused = WaitForFocusOn("Cancel");
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(NameOf(focused.get()), "Cancel");
  EXPECT_TRUE(HasState(cancel, ATSPI_STATE_FOCUSED));
  EXPECT_FALSE(HasState(remove, ATSPI_STATE_FOCUSED));
  EXPECT_TRUE(HasState(remove, ATSPI_STATE_FOCUSABLE));

  // The action presses the button it belongs to, wherever the focus is.
  AtspiAction* action = atspi_accessible_get_action_iface(remove);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(atspi_action_get_n_actions(action, nullptr), 1);
  EXPECT_EQ(Take(atspi_action_get_action_name(action, 0, nullptr)), "click");
  EXPECT_TRUE(atspi_action_do_action(action, 0, nullptr));
  g_object_unref(action);
  EXPECT_EQ(Finish(), 0);
  EXPECT_FALSE(tree.Exists("Mars Landing.txt"));
  EXPECT_EQ(qdtest::ReadFile(tree.Path("stderr")), "");
}

// The first-run notice is read whole, as it is shown; Cancel pressed
// through the bus on the question then keeps the file.
TEST_F(AccessibilityTest, FirstRunNoticeIsReadWhole) {
  tree.File("kept");
  Start({tree.Path("kept")});
  std::shared_ptr<AtspiAccessible> notice = WaitForAlert(1);
  ASSERT_NE(notice, nullptr);
  auto labels = ChildrenWithRole(notice.get(), ATSPI_ROLE_LABEL);
  ASSERT_EQ(labels.size(), 1u);
  const std::string text = TextOf(labels[0].get());
  // Every line of the notice, as the alert's window publishes its text.
  const Window shown = fHolder->Focus();
  EXPECT_EQ(text, fHolder->Utf8Property(shown, "_BE_ALERT_TEXT"));
  EXPECT_NE(text.find("first time you run Quelldrop"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Use it with caution."), std::string::npos) << text;

  auto buttons = ChildrenWithRole(notice.get(), ATSPI_ROLE_PUSH_BUTTON);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(NameOf(buttons[0].get()), "Continue");
  AtspiAction* action = atspi_accessible_get_action_iface(buttons[0].get());
  ASSERT_NE(action, nullptr);
  atspi_action_do_action(action, 0, nullptr);
  g_object_unref(action);

  std::shared_ptr<AtspiAccessible> question = WaitForAlert(2);
  ASSERT_NE(question, nullptr);
  buttons = ChildrenWithRole(question.get(), ATSPI_ROLE_PUSH_BUTTON);
  ASSERT_EQ(buttons.size(), 2u);
  action = atspi_accessible_get_action_iface(buttons[0].get());
  ASSERT_NE(action, nullptr);
  atspi_action_do_action(action, 0, nullptr);
  g_object_unref(action);
  EXPECT_EQ(Finish(), 1);
  EXPECT_TRUE(tree.Exists("kept"));
}

// The progress window: its caption and the current name as labels, and
// its status bar as a progress bar whose value follows the entries the
// removal has come to (the folder, then each file as it is about to go),
// read while the removal is held before its 10th and its 30th removal;
// its maximum is the count of them all.
TEST_F(AccessibilityTest, ProgressBarFollowsTheRemoval) {
  tree.File("config/Kelvora.Quelldrop");
  constexpr int kFiles = 40;
  tree.Folder("many");
  for (int i = 0; i < kFiles; ++i) tree.File("many/f" + std::to_string(i));
  Start({tree.Path("many")});
  std::shared_ptr<AtspiAccessible> alert = WaitForAlert(2);
  ASSERT_NE(alert, nullptr);

  // The thread that asked waits for the answer, and goes on to remove.
  std::vector<pid_t> waiting;
  ASSERT_TRUE(qdtest::WaitUntil(
      [&] {
        waiting = TasksInCall(fPid, SYS_futex);
        return !waiting.empty();
      },
      "a thread of the run waiting"));
  // Of those waiting, the one that asked is the oldest after the main
  // one: the display's and the bus's threads come after it.
  HeldThread walker(*std::min_element(waiting.begin(), waiting.end()));
  ASSERT_TRUE(walker.IsHeld());

  auto buttons = ChildrenWithRole(alert.get(), ATSPI_ROLE_PUSH_BUTTON);
  ASSERT_EQ(buttons.size(), 2u);
  AtspiAction* action = atspi_accessible_get_action_iface(buttons[1].get());
  ASSERT_NE(action, nullptr);
  atspi_action_do_action(action, 0, nullptr);
  g_object_unref(action);

  int held = 0;  // the removal the walker is held before
  std::shared_ptr<AtspiAccessible> bar;
  for (int next : {10, 30}) {
    ASSERT_TRUE(walker.RunUntilCall(SYS_unlinkat, next - held));
    held = next;
    // The folder came first, then each file up to the one in hand.
    const double expected = held + 1;
    std::shared_ptr<AtspiAccessible> moved = WaitForEvent(
        "object:property-change:accessible-value", [&](const Seen& seen) {
          return ValueOf(seen.source.get()) == expected;
        });
    ASSERT_NE(moved, nullptr) << "the bar at " << expected;
    EXPECT_EQ(RoleOf(moved.get()), ATSPI_ROLE_PROGRESS_BAR);
    bar = moved;
  }
  // The folder and its files.
  EXPECT_EQ(ValueOf(bar.get(), true), kFiles + 1);

  std::shared_ptr<AtspiAccessible> window =
      Hold(atspi_accessible_get_parent(bar.get(), nullptr));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(RoleOf(window.get()), ATSPI_ROLE_FRAME);
  std::vector<std::string> labels;
  for (auto& label : ChildrenWithRole(window.get(), ATSPI_ROLE_LABEL))
    labels.push_back(TextOf(label.get()));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].rfind("Removing", 0), 0u) << labels[0];
  EXPECT_EQ(labels[1].rfind("f", 0), 0u) << labels[1];

  walker.Release();
  EXPECT_EQ(Finish(), 0);
  EXPECT_FALSE(tree.Exists("many"));
}

// Without an accessibility bus a run is what it was before there was
// one: the module is not even loaded when no bus is named anywhere, and a
// bus that is named but does not answer costs no line on standard error.
class NoAccessibilityBusTest : public RunFixture {
 protected:
  void SetUp() override {
    std::string error;
    server = qdtest::XvfbServer::Start(false, &error);
    ASSERT_NE(server, nullptr) << error;
    // The server resets when its last client leaves, refusing
    // connections meanwhile: this one keeps it up between the runs.
    probe = std::make_unique<qdtest::X11Probe>(server->Name().c_str());
    ASSERT_TRUE(probe->IsOpen());
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");
    tree.Folder("runtime");
    tree.Folder("loads");
  }
  void TearDown() override {
    RunFixture::TearDown();
    probe.reset();
  }

  std::unique_ptr<qdtest::XvfbServer> server;
  std::unique_ptr<qdtest::X11Probe> probe;
};

TEST_F(NoAccessibilityBusTest, RunIsUnchangedAndSilent) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
    bool loadsModule;
  };
  const std::string nobody = "unix:path=" + tree.Path("nobody");
  const Case cases[] = {
      {"no bus named", {}, false},
      {"NO_AT_BRIDGE=1", {"NO_AT_BRIDGE=1", "AT_SPI_BUS_ADDRESS=" + nobody},
       false},
      {"a session bus that does not answer",
       {"DBUS_SESSION_BUS_ADDRESS=" + nobody}, true},
      {"an accessibility bus that does not answer",
       {"AT_SPI_BUS_ADDRESS=" + nobody}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.File("kept");
    std::vector<std::string> env{
        "DISPLAY=" + server->Name(), "DBUS_SESSION_BUS_ADDRESS",
        "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE",
        "XDG_RUNTIME_DIR=" + tree.Path("runtime"), "LD_DEBUG=files",
        "LD_DEBUG_OUTPUT=" + tree.Path("loads/log")};
    env.insert(env.end(), c.env.begin(), c.env.end());
    Start({tree.Path("kept")}, env);
    // The question takes the keyboard focus as it comes up. Until then
    // the focus is the root (or PointerRoot, no window at all).
    Window question = None;
    ASSERT_TRUE(qdtest::WaitUntil(
        [&] {
          question = probe->Focus();
          return question > PointerRoot &&
                 !probe->Utf8Property(question, "_BE_ALERT_TEXT").empty();
        },
        "the question"));
    // Sent again until the question goes: a key sent as it maps is now
    // and then lost under Xvfb.
    EXPECT_TRUE(qdtest::WaitUntil(
        [&] {
          if (!probe->IsMapped(question)) return true;
          qdtest::RunChild({"/usr/bin/xdotool", "key", "Escape"},
                           {"DISPLAY=" + server->Name()});
          return false;
        },
        "the question answered"));
    EXPECT_EQ(Finish(), 1);
    EXPECT_TRUE(tree.Exists("kept"));
    // The declined question's own line, and nothing else.
    EXPECT_EQ(qdtest::ReadFile(tree.Path("stderr")),
              "quelldrop: not confirmed; nothing was removed\n");
    std::string loads;
    for (const auto& log :
         std::filesystem::directory_iterator(tree.Path("loads"))) {
      loads += qdtest::ReadFile(log.path());
      std::filesystem::remove(log.path());
    }
    EXPECT_NE(loads.find("libbe-x11.so"), std::string::npos) << "no log";
    EXPECT_EQ(loads.find("libbe-x11-a11y.so") != std::string::npos,
              c.loadsModule);
    if (!c.loadsModule) {
      EXPECT_EQ(loads.find("libatk"), std::string::npos);
    }
  }
}

}  // namespace
