// The interface kit seen through the recording display: frames, the
// view tree in the model, the window's thread and its quit protocol, and
// how changes reach the display.
#include <AppDefs.h>
#include <Message.h>
#include <OS.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include "SampleWindow.h"
#include "ScopedRecordingDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using BPrivate::RecordingDisplay;
using BPrivate::SampleWindow;
using BPrivate::ScopedRecordingDisplay;
using BPrivate::ViewState;
using BPrivate::WindowSnapshot;

namespace {

// A failed assertion here leaves only this helper; the calling test goes on.
void PostStep(BWindow* window, const char* label) {
  auto* message = new BMessage(SampleWindow::kStep);
  message->AddString("label", label);
  ASSERT_EQ(window->PostMessage(message), B_OK);
}

// Quits a shown window from another thread and waits for its thread:
// the id is taken first, since the window may be gone once the request
// is queued.
void QuitAndWait(BWindow* window) {
  const thread_id thread = window->Thread();
  ASSERT_EQ(window->PostMessage(B_QUIT_REQUESTED), B_OK);
  status_t exit = B_ERROR;
  // B_OK comes back even if the thread has already ended, because its record stays in the thread
  // table until a wait collects it.
  EXPECT_EQ(wait_for_thread(thread, &exit), B_OK);
}

TEST(WindowTest, FramesAreInclusiveAndViewsAreInWindowCoordinates) {
  ScopedRecordingDisplay display;
  auto* window = new SampleWindow();
  EXPECT_EQ(window->Frame(), BRect(100, 100, 300, 160));
  EXPECT_EQ(window->Bounds(), BRect(0, 0, 200, 60));
  // Width is right minus left, 300 - 100 = 200, so with both edges included the window covers 201
  // columns.
  EXPECT_EQ(window->Bounds().Width() + 1, 201);
  EXPECT_EQ(window->Bounds().Height() + 1, 61);

  // A nested view's frame is its parent's left-top plus its own.
  auto* inset = new BView(BRect(10, 20, 50, 40), "inset", B_FOLLOW_NONE, 0);
  // "inner" joins "inset" before "inset" joins the window, so adding one view must bring its whole
  // subtree into the model.
  inset->AddChild(new BView(BRect(5, 5, 15, 10), "inner", B_FOLLOW_NONE, 0));
  window->AddChild(inset);

  const WindowSnapshot now = display->Current(0);
  EXPECT_EQ(now.title, "Sample");
  EXPECT_EQ(now.flags, 0x62u);
  EXPECT_FALSE(now.visible);
  struct Expected {
    const char* name;
    ViewState::Kind kind;
    int32 parent;
    BRect frame;
  };
  // Parents come before their children, and `parent` is an index into this same list: "inset" is
  // entry 4, so "inner" names 4. Its frame is (5, 5, 15, 10) moved by the left-top of "inset",
  // (10, 20), which gives (15, 25, 25, 30).
  const std::vector<Expected> expected = {
      {"background", ViewState::kPlain, -1, BRect(0, 0, 400, 400)},
      {"caption", ViewState::kString, 0, BRect(5, 0, 65, 20)},
      {"label", ViewState::kString, 0, BRect(65, 0, 195, 20)},
      {"bar", ViewState::kStatusBar, 0, BRect(5, 20, 195, 40)},
      {"inset", ViewState::kPlain, -1, BRect(10, 20, 50, 40)},
      {"inner", ViewState::kPlain, 4, BRect(15, 25, 25, 30)},
  };
  // Must stop the test on a mismatch, since the loop indexes both lists by the same `i`.
  ASSERT_EQ(now.views.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(now.views[i].name, expected[i].name);
    EXPECT_EQ(now.views[i].kind, expected[i].kind);
    EXPECT_EQ(now.views[i].parent, expected[i].parent);
    EXPECT_EQ(now.views[i].frame, expected[i].frame);
  }
  EXPECT_TRUE(now.views[0].hasViewColor);
  EXPECT_EQ(now.views[0].viewColor, make_color(216, 216, 216, 0));
  EXPECT_EQ(now.views[1].text, "Caption");
  window->Quit();  // never shown: deleted at once
  // The display can still report the state after the window is deleted.
  EXPECT_TRUE(display->Current(0).closed);
}

TEST(WindowTest, AddChildAppendsOrInsertsBeforeASibling) {
  BView parent(BRect(0, 0, 10, 10), "parent", B_FOLLOW_NONE, 0);
  auto* a = new BView(BRect(), "a", B_FOLLOW_NONE, 0);
  auto* c = new BView(BRect(), "c", B_FOLLOW_NONE, 0);
  auto* b = new BView(BRect(), "b", B_FOLLOW_NONE, 0);
  parent.AddChild(a);
  parent.AddChild(c);
  // Added last but placed before `c`, so the order becomes a, b, c.
  parent.AddChild(b, c);
  ASSERT_EQ(parent.CountChildren(), 3);
  EXPECT_STREQ(parent.ChildAt(0)->Name(), "a");
  EXPECT_STREQ(parent.ChildAt(1)->Name(), "b");
  EXPECT_STREQ(parent.ChildAt(2)->Name(), "c");
  EXPECT_EQ(b->Parent(), &parent);
  EXPECT_TRUE(parent.RemoveChild(b));
  EXPECT_FALSE(parent.RemoveChild(b));
  // A removed view belongs to the caller again, so it is deleted here and not by its former
  // parent.
  delete b;
  EXPECT_EQ(parent.CountChildren(), 2);
}

TEST(WindowTest, ThreadStartsOnFirstShowOnly) {
  ScopedRecordingDisplay display;
  auto* window = new SampleWindow();
  // A negative id means that no thread has been started yet.
  EXPECT_LT(window->Thread(), 0);
  EXPECT_TRUE(window->IsHidden());
  window->Show();
  const thread_id thread = window->Thread();
  EXPECT_GE(thread, 0);
  EXPECT_FALSE(window->IsHidden());
  EXPECT_TRUE(display->Current(0).visible);
  window->Hide();
  EXPECT_TRUE(window->IsHidden());
  EXPECT_FALSE(display->Current(0).visible);
  window->Show();
  // Showing the window again keeps the thread it had; hiding did not end it.
  EXPECT_EQ(window->Thread(), thread);
  QuitAndWait(window);
}

TEST(WindowTest, FrameFollowsMoveToAndMovesByTheUser) {
  ScopedRecordingDisplay display;
  auto* window = new SampleWindow();
  // Moving keeps the size: the right edge becomes 640 + 200 = 840 and the bottom 20 + 60 = 80.
  window->MoveTo(BPoint(640, 20));
  EXPECT_EQ(window->Frame(), BRect(640, 20, 840, 80));
  window->Show();
  // The display writes the new frame back into the model, so the window's own Frame follows: -50 +
  // 200 = 150 and 700 + 60 = 760.
  display->MoveAsUser(0, BPoint(-50, 700));  // off screen is allowed
  EXPECT_EQ(window->Frame(), BRect(-50, 700, 150, 760));
  QuitAndWait(window);
}

TEST(WindowTest, QuitRequestClosesTheModelDeletesTheWindowAndEndsTheThread) {
  ScopedRecordingDisplay display;
  std::atomic<bool> deleted{false};
  // The flag lives in the test, not in the window, so it can be read after the window is deleted.
  auto* window = new SampleWindow(SampleWindow::Look(), &deleted);
  window->Show();
  // Posted before the quit request, so the step is handled first and its label is in the last
  // snapshot.
  PostStep(window, "a");
  QuitAndWait(window);
  EXPECT_TRUE(deleted);
  // The window's thread may end before the display has noticed, so the history is read only after
  // this wait.
  EXPECT_TRUE(display->WaitForWindowGone(0));
  const WindowSnapshot last = display->History(0).back();
  EXPECT_TRUE(last.closed);
  EXPECT_FALSE(last.visible);
  EXPECT_EQ(last.View("label")->text, "a");
}

// Says whether the user's close request reached it, and agrees to close.
class Closable : public BWindow {
 public:
  // `asked` is borrowed and must outlive the window, whose thread writes to it.
  explicit Closable(std::atomic<bool>* asked)
      : BWindow(BRect(10, 10, 60, 40), "Closable", B_TITLED_WINDOW, 0),
        fAsked(asked) {}
  bool QuitRequested() override {
    *fAsked = true;
    // Agreeing lets the quit go on, which ends the thread the test waits for.
    return true;
  }

 private:
  std::atomic<bool>* fAsked;
};

TEST(WindowTest, TheUsersCloseRequestAsksTheWindowAndStopsWithIt) {
  ScopedRecordingDisplay display;
  std::atomic<bool> asked{false};
  auto* window = new Closable(&asked);
  window->Show();
  // Taken before the request, because the window may be deleted at any time after it.
  const thread_id thread = window->Thread();
  display->RequestClose(0);
  EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_TRUE(asked);
  ASSERT_TRUE(display->WaitForWindowGone(0));
  // The window is deleted: a late request must not reach it.
  display->RequestClose(0);
}

TEST(WindowTest, EveryChangeIsRecordedInOrderWhenAsked) {
  // Records each change, not each frame, so that no state between two draws is lost.
  ScopedRecordingDisplay display(RecordingDisplay::Mode::kEveryChange);
  auto* window = new SampleWindow();
  window->Show();
  const std::vector<std::string> names = {"F", "a", "b", "S", "c"};
  for (const std::string& name : names) PostStep(window, name.c_str());
  // The quit request is queued behind the five steps, so all of them are done once this returns.
  QuitAndWait(window);

  // Each step is a label change, then a bar step.
  std::vector<std::string> labels;
  std::vector<float> values;
  for (const WindowSnapshot& snapshot : display->History(0)) {
    const ViewState* label = snapshot.View("label");
    const ViewState* bar = snapshot.View("bar");
    // Snapshots recorded before these views joined the window are passed over.
    if (label == nullptr || bar == nullptr) continue;
    // A step changes the label and the bar separately, so neighbouring snapshots can repeat one of
    // them; only a value that differs from the last one kept is added.
    if (labels.empty() || labels.back() != label->text)
      labels.push_back(label->text);
    if (values.empty() || values.back() != bar->value)
      values.push_back(bar->value);
  }
  // The empty text is the label's state before the first step.
  EXPECT_EQ(labels, (std::vector<std::string>{"", "F", "a", "b", "S", "c"}));
  EXPECT_EQ(values, (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

TEST(WindowTest, AFloodOfChangesWakesTheDisplayOncePerFrame) {
  ScopedRecordingDisplay display(RecordingDisplay::Mode::kFrames);
  auto* window = new SampleWindow();
  window->Show();
  // Takes the changes made so far and clears `dirty`, so the next change is one that wakes the
  // display.
  display->DrawFrame();
  const int32 before = display->CountWindowChanged();

  ASSERT_TRUE(window->Lock());
  for (int i = 0; i < 1000; ++i) {
    window->label->SetText(std::to_string(i).c_str());
    window->bar->Update(1);
  }
  window->Unlock();
  // Every change is made at once; only the wake-up is shared.
  EXPECT_EQ(display->CountWindowChanged(), before + 1);
  // A thousand updates of 1 stop at the default maximum of 100, while the label shows the last
  // text set.
  EXPECT_EQ(display->Current(0).View("bar")->value, 100);
  EXPECT_EQ(display->Current(0).View("label")->text, "999");

  // The first frame draws the one changed window and clears `dirty`; the second finds nothing to
  // draw.
  EXPECT_EQ(display->DrawFrame(), 1);
  EXPECT_EQ(display->DrawFrame(), 0);
  ASSERT_TRUE(window->Lock());
  window->bar->Update(1);
  window->Unlock();
  // The flag was cleared by the frame above, so this single update wakes the display once more.
  EXPECT_EQ(display->CountWindowChanged(), before + 2);
  QuitAndWait(window);
}

}  // namespace
