// The progress window: its layout, its message protocol, and where it
// opens and what it stores in the settings file.
#include "AddOnTest.h"

#include "progressWin.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace qdtest {
namespace {

using ::testing::ElementsAre;

// Two ways to get a window are used below: Drive builds one directly and feeds it messages, while
// Run goes through a whole removal. Either way display->History(n) is asked by window number,
// counted from 0 within the test.
class ProgressWinTest : public AddOnTest {
 protected:
  // Runs a window of its own through `messages` and its quit request.
  void Drive(const std::vector<BMessage>& messages) {
    // There is no delete to match this: the window deletes itself when its Quit runs on its own
    // thread.
    progressWin* window = new progressWin();
    window->Show();
    for (const BMessage& m : messages) window->PostMessage(new BMessage(m));
    // The thread id is read before the quit request is posted, because the window may already be
    // deleted once that request is in its queue.
    thread_id thread = window->Thread();
    // The request queues behind the messages, so they are handled first. MessageReceived has no
    // case for it; the looper itself answers it by calling Quit, which stores the position.
    window->PostMessage(B_QUIT_REQUESTED);
    status_t exitValue;
    // Once the thread has ended, the settings file is written and closed and the window's history
    // no longer grows, so callers can check both without a race.
    wait_for_thread(thread, &exitValue);
  }
  BPoint StoredPoint() {
    BMessage settings;
    // Preset so that a missing field returns a known point instead of an uninitialised one. The
    // checks are EXPECTs because an ASSERT cannot be used in a function that returns a value.
    BPoint point(-1, -1);
    EXPECT_TRUE(ReadSettings(&settings));
    EXPECT_EQ(settings.FindPoint("ProgressWinPoint", &point), B_OK);
    // Quit builds a fresh message holding just the point, so fields that an earlier file carried
    // must not turn up here.
    EXPECT_EQ(settings.CountNames(B_ANY_TYPE), 1);
    EXPECT_EQ(settings.what, 0u);
    return point;
  }
};

BMessage Max(float value) {
  BMessage m('smax');
  m.AddFloat("SetMaxValue", value);
  return m;
}
// A null name leaves the field out altogether, which is different from sending an empty name:
// UpdateBar then keeps the label but still advances the bar.
BMessage Step(const char* name) {
  BMessage m('udte');
  if (name != nullptr) m.AddString("filename", name);
  return m;
}

TEST_F(ProgressWinTest, IsLaidOutAsTheSmallRemovalWindow) {
  NotFirstRun();
  Drive({});
  // The first snapshot predates Show, hence the check that it is not visible; the views are
  // checked on the last one instead.
  WindowSnapshot first = display->History(0).front();
  EXPECT_EQ(first.title, "Quelldrop");
  EXPECT_EQ(first.type, B_TITLED_WINDOW);
  // The constructor's three B_NOT_ flags combined: 0x02, 0x20 and 0x40.
  EXPECT_EQ(first.flags, 0x62u);
  EXPECT_EQ(first.frame, BRect(100, 100, 300, 160));
  EXPECT_FALSE(first.visible);

  WindowSnapshot shown = display->History(0).back();
  // Fatal on a mismatch, since the code below indexes the views up to 3. The main view comes
  // first, then its children in the order they were added; parent is an index into this same list,
  // with -1 for the top.
  ASSERT_EQ(shown.views.size(), 4u);
  const ViewState& main = shown.views[0];
  EXPECT_EQ(main.name, "main");
  EXPECT_EQ(main.kind, ViewState::kPlain);
  EXPECT_EQ(main.parent, -1);
  EXPECT_EQ(main.frame, BRect(0, 0, 400, 400));
  EXPECT_TRUE(main.hasViewColor);
  EXPECT_EQ(main.viewColor, make_color(216, 216, 216, 0));
  struct Expected {
    const char* name;
    ViewState::Kind kind;
    BRect frame;
    const char* text;
  } children[] = {
      {"Removing\xE2\x80\xA6", ViewState::kString, BRect(5, 0, 65, 20),
       "Removing\xE2\x80\xA6"},
      {"filename", ViewState::kString, BRect(65, 0, 195, 20), ""},
      {"removal progress", ViewState::kStatusBar, BRect(5, 20, 195, 40), ""},
  };
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(children[i].name);
    const ViewState& v = shown.views[i + 1];
    EXPECT_EQ(v.name, children[i].name);
    EXPECT_EQ(v.kind, children[i].kind);
    EXPECT_EQ(v.parent, 0);
    EXPECT_EQ(v.frame, children[i].frame);
    EXPECT_EQ(v.text, children[i].text);
  }
  const ViewState& bar = shown.views[3];
  EXPECT_EQ(bar.label, "");
  EXPECT_EQ(bar.trailingLabel, "");
  EXPECT_EQ(bar.value, 0);
  // 100 is the status bar's own default, which stands until an 'smax' message arrives.
  EXPECT_EQ(bar.maxValue, 100);
}

// What the display's model leaves out: the flags, resizing modes and
// workspaces the window and its views were made with.
TEST_F(ProgressWinTest, CarriesTheFlagsItWasMadeWith) {
  NotFirstRun();
  // Drive cannot serve here, as its window is gone when it returns. Before Show the window's
  // thread has not started, so the test may read the views directly.
  progressWin* window = new progressWin();
  EXPECT_EQ(window->Flags(), B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE);
  EXPECT_EQ(window->Workspaces(), B_CURRENT_WORKSPACE);
  ASSERT_EQ(window->CountChildren(), 1);
  BView* main = window->ChildAt(0);
  EXPECT_EQ(main->ResizingMode(), B_FOLLOW_ALL_SIDES);
  EXPECT_EQ(main->Flags(), B_NAVIGABLE);
  ASSERT_EQ(main->CountChildren(), 3);
  for (int32 i = 0; i < 3; i++) {
    BView* child = main->ChildAt(i);
    SCOPED_TRACE(child->Name());
    EXPECT_EQ(child->ResizingMode(), B_FOLLOW_LEFT | B_FOLLOW_TOP);
    EXPECT_EQ(child->Flags(), B_WILL_DRAW);
  }
  // Shown just to start the window's thread, which is needed to answer the quit request and so
  // delete the window.
  window->Show();
  thread_id thread = window->Thread();
  window->PostMessage(B_QUIT_REQUESTED);
  status_t exitValue;
  wait_for_thread(thread, &exitValue);
}

TEST_F(ProgressWinTest, HandlesItsProtocolAndIgnoresTheRest) {
  NotFirstRun();
  BMessage noField('smax');
  BMessage wrongType('smax');
  // FindFloat matches on type as well as name, so an int32 is not converted and the maximum stays
  // at 100.
  wrongType.AddInt32("SetMaxValue", 3);
  struct Case {
    const char* name;
    std::vector<BMessage> messages;
    float value, max;  // the bar's fill as shown, its maximum
    std::vector<std::string> labels;
    std::string lastLabel;  // the label's text when the window closed
  } cases[] = {
      {"udte before any smax counts against 100", {Step("a"), Step("b")},
       2, 100, {"a", "b"}, "b"},
      {"more udte than the total: the bar stays full",
       {Max(1), Step("a"), Step("b")}, 1, 1, {"a", "b"}, "b"},
      {"a second smax keeps the value", {Max(5), Step("a"), Max(9)}, 1, 9,
       {"a"}, "a"},
      {"udte without filename advances and keeps the last name",
       {Max(2), Step("a"), Step(nullptr)}, 2, 2, {"a"}, "a"},
      {"smax without its field, or of another type",
       {noField, wrongType, Step("a")}, 1, 100, {"a"}, "a"},
      {"other codes are ignored",
       {BMessage('abcd'), BMessage(B_ARGV_RECEIVED), Max(1), Step("a")}, 1,
       1, {"a"}, "a"},
  };
  // Each case drives one new window, so this number moves in step with the cases.
  int32 window = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drive(c.messages);
    // What the bar shows: the platform may count on beyond a full bar.
    ViewState bar = FinalBar(window);
    // With a maximum of 1 and two steps the bar's value may read 2; min(2, 1) gives the 1 that the
    // case expects.
    EXPECT_EQ(std::min(bar.value, bar.maxValue), c.value);
    EXPECT_EQ(bar.maxValue, c.max);
    // Each step only moves the bar: it never writes the bar's texts.
    EXPECT_EQ(bar.text, "");
    EXPECT_EQ(bar.trailingText, "");
    // A step without a name adds no entry here, so two steps can leave the single label "a".
    EXPECT_EQ(Labels(window), c.labels);
    EXPECT_EQ(FinalView(window, "filename").text, c.lastLabel);
    EXPECT_TRUE(display->History(window).back().closed);
    window++;
  }
}

TEST_F(ProgressWinTest, QuitMessageWritesThePositionAndCloses) {
  NotFirstRun();
  progressWin* window = new progressWin();
  // Away from the default 100, 100, so that the stored point can come from nowhere but the
  // window's actual frame.
  window->MoveTo(BPoint(40, 50));
  window->Show();
  thread_id thread = window->Thread();
  // Unlike B_QUIT_REQUESTED, this code reaches MessageReceived, which calls Quit itself; both ways
  // must store the position.
  window->PostMessage('quit');
  status_t exitValue;
  wait_for_thread(thread, &exitValue);
  EXPECT_TRUE(display->History(0).back().closed);
  EXPECT_EQ(StoredPoint(), BPoint(40, 50));
}

TEST_F(ProgressWinTest, OpensWhereTheSettingsFileSaysAndStoresWhereItWas) {
  BMessage point;
  point.AddPoint("ProgressWinPoint", BPoint(321, 222));
  BMessage offScreen;
  offScreen.AddPoint("ProgressWinPoint", BPoint(-5000, 9000));
  BMessage wrongType;
  wrongType.AddInt32("ProgressWinPoint", 7);
  BMessage extra;
  extra.AddPoint("ProgressWinPoint", BPoint(10, 20));
  extra.AddString("Other", "dropped at the next write");
  // Points no window could have been left at, and the last one that fits.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const BPoint unusable[] = {{nan, 100},        {100, nan}, {inf, 0},
                             {0, -inf},         {1e30f, 5}, {2147483520.0f, -3e38f},
                             {32568, 0}};
  // The table below keeps pointers into this vector, so it has to be complete first: growing it
  // later could move the messages and leave those pointers dangling.
  std::vector<BMessage> badPoints;
  for (BPoint p : unusable) {
    badPoints.emplace_back();
    badPoints.back().AddPoint("ProgressWinPoint", p);
  }
  BMessage lastThatFits;
  // The window is 200 wide: a left edge of 32567 puts the right edge at 32767, while 32568 above
  // would put it at 32768.
  lastThatFits.AddPoint("ProgressWinPoint", BPoint(32567, -32767));
  // A good point in a file far larger than this window ever writes.
  BMessage huge;
  huge.AddPoint("ProgressWinPoint", BPoint(30, 40));
  // The padding's characters alone equal the constructor's limit of 65536 bytes, which is still
  // accepted; the rest of the flattened message takes the file over it. If the file were read
  // after all, the window would open at 30, 40.
  huge.AddString("Padding", std::string(64 * 1024, 'p').c_str());
  struct Case {
    const char* name;
    const BMessage* stored;  // null: the raw bytes below
    std::string bytes;
    BPoint expected;
  } cases[] = {
      {"the first run's empty message", nullptr, "", BPoint(100, 100)},
      {"a stored point", &point, "", BPoint(321, 222)},
      {"a point off the screen", &offScreen, "", BPoint(-5000, 9000)},
      {"a field of that name of another type", &wrongType, "",
       BPoint(100, 100)},
      {"another field beside the point", &extra, "", BPoint(10, 20)},
      {"an empty file", nullptr, std::string(), BPoint(100, 100)},
      {"garbage", nullptr, std::string("\x00\xffgarbage\x01\x02", 11),
       BPoint(100, 100)},
      {"NaN x", &badPoints[0], "", BPoint(100, 100)},
      {"NaN y", &badPoints[1], "", BPoint(100, 100)},
      {"infinite x", &badPoints[2], "", BPoint(100, 100)},
      {"infinite y", &badPoints[3], "", BPoint(100, 100)},
      {"1e30", &badPoints[4], "", BPoint(100, 100)},
      {"beyond int range", &badPoints[5], "", BPoint(100, 100)},
      {"right edge one past the range", &badPoints[6], "", BPoint(100, 100)},
      {"edges at the range's ends", &lastThatFits, "", BPoint(32567, -32767)},
      {"a file over 64 KiB", &huge, "", BPoint(100, 100)},
  };
  int32 window = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored != nullptr) {
      WriteSettings(*c.stored);
    } else if (std::string(c.name) == "the first run's empty message") {
      // Several cases have no stored message, so the name picks this one out: a valid flattened
      // message without fields, as opposed to raw bytes.
      WriteSettings(BMessage());
    } else {
      tree.File("config/Kelvora.Quelldrop", c.bytes);
    }
    // Made anew for each case, because the run before removed it.
    tree.File("x");
    display->QueueAnswer(kRemove);
    Run({tree.Path("x")});
    EXPECT_EQ(display->Alerts().back().alert.buttons.size(), 2u)
        << "a file that opens counts as present: no notice";
    std::vector<WindowSnapshot> history = display->History(window);
    // Hidden snapshots are skipped because the constructor creates the window at 100, 100 and
    // moves it to the stored point afterwards, before it is shown.
    for (const WindowSnapshot& s : history)
      if (s.visible) {
        EXPECT_EQ(s.frame.LeftTop(), c.expected);
      }
    // MoveTo must leave the size alone: 300 - 100 is 200 and 160 - 100 is 60.
    EXPECT_EQ(history.back().frame.Width(), 200);
    EXPECT_EQ(history.back().frame.Height(), 60);
    EXPECT_EQ(StoredPoint(), c.expected);
    window++;
  }
}

// The file is written whole each time: nothing of a longer earlier one
// survives behind the new message (a reader that stops at the message's
// end would never notice).
TEST_F(ProgressWinTest, StoringThePositionLeavesNothingOfTheFileBefore) {
  BMessage longer;
  longer.AddPoint("ProgressWinPoint", BPoint(10, 20));
  longer.AddString("Other", std::string(500, 'x').c_str());
  WriteSettings(longer);
  tree.File("x");
  display->QueueAnswer(kRemove);
  // The window opens at the stored 10, 20 and nobody moves it, so Quit writes that same point
  // back.
  Run({tree.Path("x")});

  BMessage expected;
  expected.AddPoint("ProgressWinPoint", BPoint(10, 20));
  std::string bytes(static_cast<size_t>(expected.FlattenedSize()), '\0');
  ASSERT_EQ(expected.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size())),
            B_OK);
  // Compared byte for byte. Without B_ERASE_FILE in Quit, the tail of the longer message would
  // remain after the new one and only this comparison would show it.
  EXPECT_EQ(tree.Read("config/Kelvora.Quelldrop"), bytes);
}

TEST_F(ProgressWinTest, NextWindowOpensWhereTheUserLeftTheLastOne) {
  NotFirstRun();
  tree.Wide("w", 2, 20);
  bool moved = false;
  display->SetWindowHook([&](int32 window, const WindowSnapshot& s) {
    const ViewState* label = s.View("filename");
    // Waits for the first window to name an entry, which means it is already handling steps. The
    // flag is set before the move, so a hook call brought on by the move itself does not move the
    // window again.
    if (!moved && window == 0 && label != nullptr && !label->text.empty()) {
      moved = true;
      display->MoveAsUser(0, BPoint(400, 300));
    }
  });
  display->QueueAnswer(kRemove);
  Run({tree.Path("w")});
  // The hook refers to this test's locals and has done its work, so it is removed before the next
  // run.
  display->SetWindowHook(nullptr);
  // Had the hook never fired, the checks below would say nothing about a move by the user.
  ASSERT_TRUE(moved);
  EXPECT_EQ(StoredPoint(), BPoint(400, 300));

  tree.File("x");
  display->QueueAnswer(kRemove);
  Run({tree.Path("x")});
  for (const WindowSnapshot& s : display->History(1))
    if (s.visible) {
      EXPECT_EQ(s.frame.LeftTop(), BPoint(400, 300));
    }
}

TEST_F(ProgressWinTest, WithoutASettingsDirectoryOpensAtTheDefaultAndWritesNothing) {
  // A settings folder that cannot be made: beneath a file.
  tree.File("plain");
  // Whether find_directory fails or the file cannot be opened, the constructor returns before
  // MoveTo, and Quit skips the write but still closes the window.
  UseConfig(tree.Path("plain/no-such-folder"));
  tree.File("x");
  display->QueueAnswer(kRemove);
  Run({tree.Path("x")});
  ASSERT_EQ(display->CountAlerts(), 1) << "no notice";
  EXPECT_EQ(display->History(0).back().frame.LeftTop(), BPoint(100, 100));
  EXPECT_TRUE(display->History(0).back().closed);
  EXPECT_FALSE(tree.Exists("plain/no-such-folder"));
  // Failing to store the position must not hold up the removal itself.
  EXPECT_FALSE(tree.Exists("x"));
}

}  // namespace
}  // namespace qdtest
