// The X11 display under a private Xvfb, driven through the kit and read
// back through a second connection: titles, pixels, positions, alerts
// answered by keys (xdotool) and clicks.
//
// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "Wait.h"
#include "X11Probe.h"
#include "XvfbServer.h"
#include "app/ApplicationIdentity.h"
#include "interface/Display.h"
#include "display/Displays.h"
#include "interface/WindowModel.h"
#include "display/x11/X11Atoms.h"

#include <Alert.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <Message.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <thread>

namespace BPrivate {
namespace {

using qdtest::JoinWithin;
using qdtest::RunProgram;
using qdtest::TestThread;
using qdtest::WaitUntil;
using qdtest::X11Probe;
using qdtest::XvfbServer;

constexpr rgb_color kGrey{216, 216, 216, 255};
constexpr rgb_color kBarBlue{50, 150, 255, 255};

bool Near(rgb_color a, rgb_color b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
  return close(a.red, b.red) && close(a.green, b.green) &&
         close(a.blue, b.blue);
}

std::string Describe(rgb_color c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue);
}

// The sample window in `color`, its bar half full, its label set.
BWindow* MakeWindow(rgb_color color, BStatusBar** barOut = nullptr) {
  SampleWindow::Look look;
  look.background = color;
  look.caption = "Working\xe2\x80\xa6";
  look.label = "notes.txt";
  look.maxValue = 4;
  look.value = 2;
  auto* window = new SampleWindow(look);
  if (barOut != nullptr) *barOut = window->bar;
  return window;
}

void QuitWindow(BWindow* window) {
  if (window->Lock()) window->Quit();
}

// One Xvfb per test process (ctest runs each test alone), with or
// without a window manager; the X11 display installed for each test.
class X11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(false); }

  // With `resources`, the server's resources (as xrdb sets them) are
  // those before the display opens.
  void StartServer(bool withWindowManager,
                   const char* resources = nullptr) {
    std::string error;
    fServer = XvfbServer::Start(withWindowManager, &error);
    if (fServer == nullptr && withWindowManager &&
        !qdtest::HaveProgram("twm"))
      GTEST_SKIP() << error;
    ASSERT_NE(fServer, nullptr) << error;
    // The server resets, forgetting its resources, when its last client
    // leaves: the connection that sets them stays until the display's
    // own is open.
    ::Display* setter = nullptr;
    if (resources != nullptr) {
      setter = XOpenDisplay(nullptr);
      ASSERT_NE(setter, nullptr);
      XChangeProperty(setter, DefaultRootWindow(setter), XA_RESOURCE_MANAGER,
                      XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(resources),
                      static_cast<int>(std::strlen(resources)));
      XSync(setter, False);
    }
    std::unique_ptr<Display> display = OpenX11Display(&error);
    if (setter != nullptr) XCloseDisplay(setter);
    ASSERT_NE(display, nullptr) << error;
    fPrevious = SetDisplay(std::move(display));
    fInstalled = true;
    fProbe = std::make_unique<X11Probe>();
    ASSERT_TRUE(fProbe->IsOpen());
  }

  void TearDown() override {
    // The display goes first: an alert still waiting answers -1, so the
    // threads below end.
    if (fInstalled) SetDisplay(std::move(fPrevious));
    for (TestThread& thread : fThreads) JoinWithin(thread, "an alert's thread");
    fProbe.reset();
    fServer.reset();
  }

  // Waits until a mapped window titled `title` is on screen.
  Window WaitForWindow(const std::string& title) {
    Window found = None;
    bool shown = WaitUntil([&] {
      found = fProbe->FindByTitle(title);
      return found != None && fProbe->IsMapped(found);
    });
    return shown ? found : None;
  }

  // Runs an alert on its own thread, as a caller of Go() would.
  void StartAlert(const std::string& title, std::vector<std::string> labels,
                  int32* answer, alert_type type = B_INFO_ALERT,
                  const char* text = "Are you sure?") {
    labels.resize(3);
    fThreads.emplace_back([=] {
      auto label = [&](size_t i) {
        return labels[i].empty() ? nullptr : labels[i].c_str();
      };
      *answer = (new BAlert(title.c_str(), text, label(0), label(1), label(2),
                            B_WIDTH_AS_USUAL, type))
                    ->Go();
    });
  }

  // Waits for the alert to be on screen with the keyboard focus.
  Window WaitForAlert(const std::string& title) {
    Window alert = WaitForWindow(title);
    EXPECT_TRUE(WaitUntil([&] { return fProbe->Focus() == alert; }));
    return alert;
  }

  std::unique_ptr<XvfbServer> fServer;
  std::unique_ptr<Display> fPrevious;
  bool fInstalled = false;
  std::unique_ptr<X11Probe> fProbe;
  std::vector<TestThread> fThreads;
};

TEST_F(X11DisplayTest, ProgressWindowShowsItsTitleBackgroundAndBar) {
  // The panel behind the views is grey 216 too; another colour shows the
  // view colour is the one drawn.
  for (rgb_color background : {kGrey, rgb_color{30, 160, 90, 255}}) {
    SCOPED_TRACE(Describe(background));
    BWindow* window = MakeWindow(background);
    window->Show();
    Window shown = WaitForWindow("Sample");
    ASSERT_NE(shown, None);
    EXPECT_EQ(fProbe->WmName(shown), "Sample");
    EXPECT_EQ(fProbe->NetWmName(shown), "Sample");

    // Content at 100,100; the bar spans 105..295 x 120..140. The X
    // window shows grey before its first drawing: wait for both.
    EXPECT_TRUE(WaitUntil([&] {
      return Near(fProbe->PixelAt(100 + 150, 100 + 50), background) &&
             Near(fProbe->PixelAt(105 + 20, 130), kBarBlue);
    })) << "background " << Describe(fProbe->PixelAt(250, 150)) << " bar "
        << Describe(fProbe->PixelAt(125, 130));
    EXPECT_FALSE(Near(fProbe->PixelAt(105 + 170, 130), kBarBlue));
    EXPECT_FALSE(Near(fProbe->PixelAt(105 + 170, 130), background));
    // The caption is drawn: some of its pixels are dark.
    int dark = 0;
    for (int x = 105; x < 165; ++x) {
      for (int y = 102; y < 118; ++y) dark += fProbe->PixelAt(x, y).red < 100;
    }
    EXPECT_GT(dark, 20);
    QuitWindow(window);
    EXPECT_TRUE(WaitUntil([&] { return fProbe->FindByTitle("Sample") == None; }));
  }
}

TEST_F(X11DisplayTest, BarFillsAsItIsUpdatedAndStaysFullPastItsMaximum) {
  BStatusBar* bar = nullptr;
  BWindow* window = MakeWindow(kGrey, &bar);
  window->Show();
  ASSERT_NE(WaitForWindow("Sample"), None);
  auto update = [&](float delta) {
    ASSERT_TRUE(window->Lock());
    bar->Update(delta);
    window->Unlock();
  };
  update(2);  // 4 of 4
  EXPECT_TRUE(WaitUntil([&] { return Near(fProbe->PixelAt(290, 130), kBarBlue); }));
  update(5);  // 9 of 4: still full, drawn within the frame
  EXPECT_TRUE(WaitUntil([&] { return Near(fProbe->PixelAt(290, 130), kBarBlue); }));
  EXPECT_FALSE(Near(fProbe->PixelAt(297, 130), kBarBlue));
  QuitWindow(window);
}

void ExpectMovesTracked(X11Probe& probe, BWindow* window, bool exact) {
  window->Show();
  Window shown = None;
  WaitUntil([&] {
    shown = probe.FindByTitle("Sample");
    return shown != None && probe.IsMapped(shown);
  });
  ASSERT_NE(shown, None);
  auto onScreen = [&](int x, int y) {
    int cx, cy;
    return probe.ContentPosition(shown, &cx, &cy) && cx == x && cy == y;
  };
  // Placed where its frame says, also under a window manager.
  EXPECT_TRUE(WaitUntil([&] { return onScreen(100, 100); }));

  window->MoveTo(300, 200);
  EXPECT_EQ(window->Frame(), BRect(300, 200, 500, 260));
  EXPECT_TRUE(WaitUntil([&] { return onScreen(300, 200); }));

  RunProgram({"xdotool", "windowmove", std::to_string(shown), "420", "250"});
  int x = 0, y = 0;
  EXPECT_TRUE(WaitUntil([&] {
    BRect frame = window->Frame();
    return probe.ContentPosition(shown, &x, &y) &&
           frame.left == static_cast<float>(x) &&
           frame.top == static_cast<float>(y) && (x != 300 || y != 200);
  })) << "frame " << window->Frame().left << "," << window->Frame().top
      << " on screen " << x << "," << y;
  if (exact) {
    EXPECT_EQ(window->Frame(), BRect(420, 250, 620, 310));
  }
  QuitWindow(window);
}

TEST_F(X11DisplayTest, MovesByMoveToAndByOthersShowInFrame) {
  ExpectMovesTracked(*fProbe, MakeWindow(kGrey), true);
}

class X11DisplayManagedTest : public X11DisplayTest {
 protected:
  void SetUp() override { StartServer(true); }
};

TEST_F(X11DisplayManagedTest, MovesAreTrackedUnderAReparentingManager) {
  BWindow* window = MakeWindow(kGrey);
  window->Show();
  Window shown = WaitForWindow("Sample");
  ASSERT_TRUE(WaitUntil([&] { return fProbe->IsReparented(shown); }));
  window->Hide();
  ExpectMovesTracked(*fProbe, window, false);
}

TEST_F(X11DisplayTest, AlertButtonsAreChosenByKey) {
  const std::vector<std::string> confirm{"Cancel", "Replace"};
  const std::vector<std::string> three{"Open", "Help", "Go"};
  const std::vector<std::string> alike{"Replace", "Rename"};
  struct Case {
    const std::vector<std::string>* labels;
    std::vector<std::string> keys;
    int32 answer;
  } cases[] = {
      {&confirm, {"r"}, 1},
      {&confirm, {"C"}, 0},
      {&confirm, {"Return"}, 1},
      {&confirm, {"KP_Enter"}, 1},
      {&confirm, {"Tab", "Return"}, 0},
      {&confirm, {"Escape"}, -1},
      {&confirm, {"Left", "space"}, 0},
      {&confirm, {"1"}, 0},
      {&three, {"KP_3"}, 2},
      {&three, {"Up", "Return"}, 1},
      {&three, {"Down", "Return"}, 0},
      {&three, {"h"}, 1},
      {&three, {"g"}, 2},
      {&three, {"Tab", "Tab", "Return"}, 1},
      {&three, {"shift+Tab", "Return"}, 1},
      // Alike initials: the letter does nothing, Enter takes the default.
      {&alike, {"r", "Return"}, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string title = "Keys " + std::to_string(n++);
    SCOPED_TRACE(title);
    int32 answer = -2;
    StartAlert(title, *c.labels, &answer);
    ASSERT_NE(WaitForAlert(title), None);
    for (const std::string& key : c.keys) RunProgram({"xdotool", "key", key});
    JoinWithin(fThreads.back(), "the alert to be answered");
    fThreads.pop_back();
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(X11DisplayTest, AlertButtonsAreChosenByClick) {
  for (int32 index : {0, 1, 2}) {
    std::string title = "Click " + std::to_string(index);
    SCOPED_TRACE(title);
    int32 answer = -2;
    StartAlert(title, {"Open", "Help", "Go"}, &answer);
    Window alert = WaitForAlert(title);
    ASSERT_NE(alert, None);
    std::vector<long> buttons = fProbe->Longs(alert, kAlertButtonsProperty);
    ASSERT_EQ(buttons.size(), 12u);
    int x, y;
    ASSERT_TRUE(fProbe->ContentPosition(alert, &x, &y));
    const long* r = &buttons[static_cast<size_t>(index) * 4];
    // The button is drawn where it is published: a dark frame at its edge.
    EXPECT_TRUE(WaitUntil([&] {
      return fProbe->PixelAt(x + static_cast<int>(r[0]),
                             y + static_cast<int>(r[1] + r[3] / 2)).red < 120;
    }));
    // A click beside the buttons chooses nothing.
    RunProgram({"xdotool", "mousemove", std::to_string(x + 5),
                std::to_string(y + 5), "click", "1"});
    RunProgram({"xdotool", "mousemove", std::to_string(x + r[0] + r[2] / 2),
                std::to_string(y + r[1] + r[3] / 2), "click", "1"});
    JoinWithin(fThreads.back(), "the alert to be answered");
    fThreads.pop_back();
    EXPECT_EQ(answer, index);
  }
}

TEST_F(X11DisplayTest, ClosingTheDisplayAnswersAWaitingAlertAndDropsWindows) {
  std::unique_ptr<Display> display = SetDisplay(nullptr);
  auto model = std::make_shared<WindowModel>();
  model->title = "Left open";
  model->frame = BRect(10, 10, 110, 60);
  model->visible = true;
  display->AddWindow(model);
  int32 answer = -2;
  TestThread waiting([&] {
    AlertModel alert;
    alert.title = "Unanswered";
    alert.buttons = {"OK"};
    answer = display->RunAlert(alert);
  });
  EXPECT_NE(WaitForWindow("Left open"), None);
  EXPECT_NE(WaitForWindow("Unanswered"), None);
  display.reset();
  JoinWithin(waiting, "the alert to be answered by the closing display");
  EXPECT_EQ(answer, -1);
  EXPECT_TRUE(WaitUntil([&] { return fProbe->FindByTitle("Left open") == None; }));
}

// Records the close requests that reach it, and refuses them.
class CloseWatch : public BWindow {
 public:
  CloseWatch(const char* title, uint32 flags)
      : BWindow(BRect(50, 50, 150, 100), title, B_TITLED_WINDOW, flags) {}
  bool QuitRequested() override {
    asked = true;
    return false;
  }
  void MessageReceived(BMessage* message) override {
    if (message->what == 'mark') marked = true;
  }
  std::atomic<bool> asked{false};
  std::atomic<bool> marked{false};
};

void SendCloseRequest(X11Probe& probe, Window window) {
  ::Display* x = probe.Connection();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
}

TEST_F(X11DisplayTest, CloseRequestAsksTheWindowToQuitUnlessNotClosable) {
  {
    SCOPED_TRACE("closable");
    auto* window = new CloseWatch("Closable", 0);
    window->Show();
    Window shown = WaitForWindow("Closable");
    ASSERT_NE(shown, None);
    SendCloseRequest(*fProbe, shown);
    EXPECT_TRUE(WaitUntil([&] { return window->asked.load(); }));
    QuitWindow(window);
  }
  {
    SCOPED_TRACE("not closable");
    auto* window = new CloseWatch("Not closable", B_NOT_CLOSABLE);
    window->Show();
    Window shown = WaitForWindow("Not closable");
    ASSERT_NE(shown, None);
    SendCloseRequest(*fProbe, shown);
    // The display handles its events in order: once the move that came
    // after the request shows, the request was handled; once the mark
    // posted after that arrives, anything it posted was handled too.
    RunProgram({"xdotool", "windowmove", std::to_string(shown), "70", "80"});
    EXPECT_TRUE(WaitUntil([&] { return window->Frame().left == 70; }));
    window->PostMessage('mark');
    EXPECT_TRUE(WaitUntil([&] { return window->marked.load(); }));
    EXPECT_FALSE(window->asked);
    QuitWindow(window);
  }
}

// The window shown after an alert takes the keyboard the alert had, with
// no window manager to give it: Escape must reach it without a click.
TEST_F(X11DisplayTest, AWindowTakesTheKeyboardWhenFirstShown) {
  auto* window = new CloseWatch("Keys", B_NOT_CLOSABLE);
  window->Show();
  Window shown = WaitForWindow("Keys");
  ASSERT_NE(shown, None);
  EXPECT_TRUE(WaitUntil([&] { return fProbe->Focus() == shown; }));
  QuitWindow(window);
}

TEST_F(X11DisplayTest, FlagsBecomeWindowManagerHints) {
  // _MOTIF_WM_HINTS functions: resize 2, move 4, minimise 8, maximise
  // 16, close 32.
  struct Case {
    uint32 flags;
    bool fixedSize;
    long functions;
  } cases[] = {
      {0, false, 2 | 4 | 8 | 16 | 32},
      {0x62, true, 4 | 8},  // the sample window's
      {B_NOT_MOVABLE | B_NOT_MINIMIZABLE, false, 2 | 16 | 32},
      {B_NOT_ZOOMABLE, false, 2 | 4 | 8 | 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    auto* window = new BWindow(BRect(20, 20, 119, 69), "Hinted",
                               B_TITLED_WINDOW, c.flags);
    window->Show();
    Window shown = WaitForWindow("Hinted");
    ASSERT_NE(shown, None);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(fProbe->Connection(), shown, &hints, &supplied),
              0);
    EXPECT_NE(hints.flags & USPosition, 0);
    bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                 hints.min_width == 100 && hints.max_width == 100 &&
                 hints.min_height == 50 && hints.max_height == 50;
    EXPECT_EQ(fixed, c.fixedSize);
    std::vector<long> motif = fProbe->Longs(shown, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[1], c.functions);
    QuitWindow(window);
    ASSERT_TRUE(WaitUntil([&] { return fProbe->FindByTitle("Hinted") == None; }));
  }
}

// In a death test's child: installs an X11 display on the test's server
// and shows a progress window, returning once it is mapped. Its probe is
// closed on return, so the server may then go. An alarm, a hang guard
// only, ends a child that hangs.
void ShowProgressWindowInChild() {
  alarm(static_cast<unsigned>(qdtest::kWaitBound.count()));
  std::string error;
  std::unique_ptr<Display> display = OpenX11Display(&error);
  if (display == nullptr) std::_Exit(3);
  SetDisplay(std::move(display));
  MakeWindow(kGrey)->Show();
  X11Probe probe;
  WaitUntil([&] {
    Window shown = probe.FindByTitle("Sample");
    return shown != None && probe.IsMapped(shown);
  });
}

// At exit the process's display goes with the static destructors while
// a window is still open and its thread idle: the display thread must
// end and the process exit normally. The child is forked here (its
// server is ours); an alarm ends it should it hang.
TEST_F(X11DisplayTest, WindowsAndAlertsSayWhoseTheyAre) {
  SetApplicationSignature("application/x-Example.Sample");
  BWindow* window = MakeWindow(kGrey);
  window->Show();
  Window shown = WaitForWindow("Sample");
  int32 answer = -2;
  StartAlert("Asking", {"Cancel", "Replace"}, &answer);
  Window alert = WaitForAlert("Asking");
  for (Window each : {shown, alert}) {
    ASSERT_NE(each, None);
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(fProbe->Connection(), each, &hint), 0);
    EXPECT_STREQ(hint.res_name, "sample");
    EXPECT_STREQ(hint.res_class, "Sample");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(fProbe->Longs(each, "_NET_WM_PID"),
              std::vector<long>{static_cast<long>(getpid())});
    const std::vector<long> icon = fProbe->Longs(each, "_NET_WM_ICON");
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon.size() >= 2 + static_cast<size_t>(icon[0] * icon[1]), true);
  }
  RunProgram({"xdotool", "key", "Escape"});
  JoinWithin(fThreads.back(), "the alert to be answered");
  fThreads.pop_back();
  QuitWindow(window);
  SetApplicationSignature("");
}

// Xft.dpi 192: everything on screen twice as large, the frame as given.
class X11DisplayHiDpiTest : public X11DisplayTest {
 protected:
  void SetUp() override { StartServer(false, "Xft.dpi:\t192\n"); }
};

TEST_F(X11DisplayHiDpiTest, WindowsAndAlertsAreTwiceAsLargeFramesStayAsGiven) {
  BWindow* window = MakeWindow(kGrey);
  window->Show();
  Window shown = WaitForWindow("Sample");
  ASSERT_NE(shown, None);
  XWindowAttributes attributes{};
  XGetWindowAttributes(fProbe->Connection(), shown, &attributes);
  EXPECT_EQ(attributes.width, 402);
  EXPECT_EQ(attributes.height, 122);
  int x = 0, y = 0;
  ASSERT_TRUE(fProbe->ContentPosition(shown, &x, &y));
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
  // The bar at 105..295 x 120..140 of the layer is at twice that.
  EXPECT_TRUE(WaitUntil([&] { return Near(fProbe->PixelAt(2 * 125, 2 * 130), kBarBlue); }));
  EXPECT_FALSE(Near(fProbe->PixelAt(2 * 105 + 360, 2 * 130), kBarBlue));
  // The caption's glyphs are twice as tall: dark rows span more than an
  // 11-pixel line could.
  int top = 1 << 20, bottom = -1;
  for (int py = 200; py < 240; ++py) {
    for (int px = 210; px < 330; ++px) {
      if (fProbe->PixelAt(px, py).red >= 100) continue;
      top = std::min(top, py);
      bottom = std::max(bottom, py);
    }
  }
  EXPECT_GT(bottom - top, 14);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(window->Frame(), BRect(100, 100, 300, 160));
  window->Unlock();
  QuitWindow(window);

  int32 answer = -2;
  StartAlert("Scaled", {"Cancel", "Replace"}, &answer, B_STOP_ALERT);
  Window alert = WaitForAlert("Scaled");
  ASSERT_NE(alert, None);
  XGetWindowAttributes(fProbe->Connection(), alert, &attributes);
  EXPECT_EQ(attributes.width, 2 * (30 + 32 + 310 + 10));  // strip, icon, text
  std::vector<long> buttons = fProbe->Longs(alert, kAlertButtonsProperty);
  ASSERT_EQ(buttons.size(), 8u);
  EXPECT_GE(buttons[6], 2 * 75);  // the usual width, scaled
  EXPECT_GE(buttons[7], 2 * 12 + 22);  // above a line of the larger font
  RunProgram({"xdotool", "key", "Escape"});
  JoinWithin(fThreads.back(), "the alert to be answered");
  fThreads.pop_back();
  EXPECT_EQ(answer, -1);
}

TEST(X11DisplayExitTest, ProcessExitsCleanlyWithAWindowOpen) {
  std::string error;
  std::unique_ptr<XvfbServer> server = XvfbServer::Start(false, &error);
  ASSERT_NE(server, nullptr) << error;
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        ShowProgressWindowInChild();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A server that goes away no longer ends the process (Xlib's default):
// the display says so once, later alerts answer -1 at once, and the
// process goes on and exits as it chooses, its static destructors not
// crashing on the lost connection.
TEST(X11DisplayExitTest, LostServerLeavesTheProcessRunningWithoutWindows) {
  std::string error;
  std::unique_ptr<XvfbServer> server = XvfbServer::Start(false, &error);
  ASSERT_NE(server, nullptr) << error;
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        ShowProgressWindowInChild();
        kill(server->ServerPid(), SIGKILL);
        int32 answer = 0;
        // Alerts asked until the loss is noticed are dropped with it.
        for (int tries = 0; tries < 100 && answer != -1; ++tries) {
          answer = (new BAlert("Asking", "Still there?", "Cancel", "Go",
                               nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))
                       ->Go();
        }
        std::exit(answer == -1 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "the X display was lost");
}

TEST(X11DisplayOpenTest, FailsWithOneLineWhenNoServerAnswers) {
  const char* old = std::getenv("DISPLAY");
  std::string saved = old != nullptr ? old : "";
  setenv("DISPLAY", ":4093", 1);  // nothing listens there
  std::string error;
  std::unique_ptr<Display> display = OpenX11Display(&error);
  if (old != nullptr) setenv("DISPLAY", saved.c_str(), 1);
  else unsetenv("DISPLAY");
  EXPECT_EQ(display, nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace BPrivate
