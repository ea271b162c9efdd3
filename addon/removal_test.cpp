// The removal run through the built add-on: the first-run rule, the
// question, the walks' counts and orders, links, overlapping selections
// and deep trees, observed through the recording display.
#include "AddOnTest.h"

#include <Alert.h>
#include <AppDefs.h>

#include "Mounts.h"
#include "ScopedPostObserver.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>

namespace qdtest {
namespace {

using ::testing::ElementsAre;

// Watches folders for removals, so a test sees the order of the unlinks.
class RemovalLog {
 public:
  RemovalLog() : fFd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
  ~RemovalLog() { close(fFd); }
  void Watch(const std::string& folder) {
    int wd = inotify_add_watch(fFd, folder.c_str(), IN_DELETE);
    ASSERT_GE(wd, 0) << folder;
  }
  // The names removed from the watched folders, in order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[1 << 16];
    ssize_t n;
    while ((n = read(fFd, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if ((e->mask & IN_DELETE) && e->len > 0) names.push_back(e->name);
        p += sizeof(inotify_event) + e->len;
      }
    }
    return names;
  }

 private:
  int fFd;
};

size_t IndexOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

// F holding a, b and S, S holding c.
void MakeF(TempTree& tree) {
  tree.Folder("F");
  tree.File("F/a");
  tree.File("F/b");
  tree.Folder("F/S");
  tree.File("F/S/c");
}

class RemovalTest : public AddOnTest {};

TEST_F(RemovalTest, FirstRunShowsTheNoticeAndLeavesAnEmptySettingsFile) {
  tree.File("notes.txt");
  bool fileAtNotice = true;
  display->SetAlertHandler([&](const BPrivate::AlertModel& alert) {
    if (alert.buttons.size() == 1) {
      fileAtNotice = tree.Exists("config/Kelvora.Quelldrop");
      return 0;
    }
    return kCancel;
  });
  Run({tree.Path("notes.txt")});

  std::vector<BPrivate::RecordedAlert> alerts = display->Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].alert.title, "Quelldrop");
  EXPECT_EQ(alerts[0].alert.text, kNotice);
  EXPECT_THAT(alerts[0].alert.buttons, ElementsAre("Continue"));
  EXPECT_EQ(alerts[0].alert.width, B_WIDTH_AS_USUAL);
  EXPECT_EQ(alerts[0].alert.type, B_INFO_ALERT);
  EXPECT_FALSE(fileAtNotice) << "the notice comes before the file";
  BMessage settings('xxxx');
  ASSERT_TRUE(ReadSettings(&settings));
  EXPECT_EQ(settings.what, 0u);
  EXPECT_TRUE(settings.IsEmpty());

  // The second run shows no notice.
  Run({tree.Path("notes.txt")});
  alerts = display->Alerts();
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[2].alert.buttons.size(), 2u);
  EXPECT_TRUE(tree.Exists("notes.txt"));
}

TEST_F(RemovalTest, EmptySelectionBeepsOnceAfterTheFirstRunRule) {
  struct Case {
    const char* name;
    bool firstRun;
    bool nullMessage;
    void (*fill)(BMessage*);
  } cases[] = {
      {"no refs field, first run", true, false, [](BMessage*) {}},
      {"no refs field", false, false, [](BMessage*) {}},
      {"refs of another type", false, false,
       [](BMessage* m) { m->AddString("refs", "/etc"); }},
      {"refs of another type, first run", true, false,
       [](BMessage* m) { m->AddInt32("refs", 3); }},
      {"no message at all", false, true, [](BMessage*) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(SettingsPath().c_str());
    if (!c.firstRun) NotFirstRun();
    int32 alertsBefore = display->CountAlerts();
    int32 beepsBefore = display->CountBeeps();
    if (c.firstRun) display->QueueAnswer(0);  // "Continue"
    BMessage selection('RRCV');
    c.fill(&selection);
    Run(c.nullMessage ? nullptr : &selection);
    EXPECT_EQ(display->CountBeeps() - beepsBefore, 1);
    ASSERT_EQ(display->CountAlerts() - alertsBefore, c.firstRun ? 1 : 0);
    if (c.firstRun) {
      EXPECT_EQ(display->Alerts().back().alert.text, kNotice);
    }
    EXPECT_TRUE(tree.Exists("config/Kelvora.Quelldrop"));
    EXPECT_EQ(display->CountWindows(), 0);
  }
}

TEST_F(RemovalTest, QuestionNamesTheSingleEntryBareOrSaysTheFiles) {
  NotFirstRun();
  tree.File("notes.txt");
  tree.File("my \"odd\" name.txt");
  MakeF(tree);
  tree.Link("ln", "F");
  struct Case {
    std::vector<std::string> paths;
    std::string text;
  } cases[] = {
      {{"notes.txt"}, "Are you sure you want to remove notes.txt?"},
      {{"my \"odd\" name.txt"},
       "Are you sure you want to remove my \"odd\" name.txt?"},
      {{"F"}, "Are you sure you want to remove F?"},
      {{"F/S/c"}, "Are you sure you want to remove c?"},
      {{"ln"}, "Are you sure you want to remove ln?"},
      {{"notes.txt", "F"}, "Are you sure you want to remove the files?"},
      {{"F/a", "F/b", "F/S"}, "Are you sure you want to remove the files?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> paths;
    for (const std::string& p : c.paths) paths.push_back(tree.Path(p));
    display->QueueAnswer(kCancel);
    Run(paths);
    BPrivate::AlertModel asked = display->Alerts().back().alert;
    EXPECT_EQ(asked.title, "Quelldrop");
    EXPECT_EQ(asked.text, c.text);
    EXPECT_THAT(asked.buttons, ElementsAre("Cancel", "Remove"));
    EXPECT_EQ(asked.width, B_WIDTH_AS_USUAL);
    EXPECT_EQ(asked.type, B_STOP_ALERT);
  }
  EXPECT_EQ(tree.Count("F"), 5);
  EXPECT_TRUE(tree.Exists("notes.txt"));
}

TEST_F(RemovalTest, AnythingButRemoveRemovesNothingAndMakesNoWindow) {
  MakeF(tree);
  for (int32 answer : {kCancel, int32{-1}, int32{2}}) {
    SCOPED_TRACE(answer);
    unlink(SettingsPath().c_str());
    display->QueueAnswer(0);  // the notice
    display->QueueAnswer(answer);
    Run({tree.Path("F")});
    EXPECT_EQ(tree.Count("F"), 5);
    EXPECT_EQ(display->CountWindows(), 0);
    BMessage settings;
    ASSERT_TRUE(ReadSettings(&settings));
    EXPECT_TRUE(settings.IsEmpty()) << "as the first-run rule left it";
  }
}

TEST_F(RemovalTest, FolderGoesContentsFirstWithOneMessagePerEntry) {
  NotFirstRun();
  MakeF(tree);
  RemovalLog removals;
  removals.Watch(tree.Root());
  removals.Watch(tree.Path("F"));
  removals.Watch(tree.Path("F/S"));
  display->QueueAnswer(kRemove);
  Run({tree.Path("F")});

  EXPECT_FALSE(tree.Exists("F"));
  std::vector<std::string> labels = Labels();
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[0], "F");
  EXPECT_LT(IndexOf(labels, "S"), IndexOf(labels, "c"));
  std::vector<std::string> removed = removals.Names();
  ASSERT_EQ(removed.size(), 5u);
  EXPECT_LT(IndexOf(removed, "c"), IndexOf(removed, "S"));
  for (const char* inside : {"a", "b", "S"})
    EXPECT_LT(IndexOf(removed, inside), IndexOf(removed, "F")) << inside;

  // The maximum was set before the first step, and the bar ends on it.
  for (const WindowSnapshot& s : display->History(0)) {
    const ViewState* bar = s.View("removal progress");
    if (bar != nullptr && bar->value > 0) {
      EXPECT_EQ(bar->maxValue, 5);
    }
  }
  EXPECT_EQ(FinalBar().value, 5);
  EXPECT_EQ(FinalBar().maxValue, 5);
}

TEST_F(RemovalTest, WindowIsShownThenHiddenAndGoneBeforeTheCallReturns) {
  NotFirstRun();
  tree.File("notes.txt");
  display->QueueAnswer(kRemove);
  Run({tree.Path("notes.txt")});
  std::vector<WindowSnapshot> history = display->History(0);
  ASSERT_FALSE(history.empty());
  EXPECT_TRUE(history.back().closed) << "the call waits for the window";
  EXPECT_TRUE(std::any_of(history.begin(), history.end(),
                          [](const WindowSnapshot& s) { return s.visible; }));
  EXPECT_FALSE(history.back().visible);
  EXPECT_THAT(Labels(), ElementsAre("notes.txt"));
  EXPECT_EQ(FinalBar().value, 1);
  EXPECT_EQ(FinalBar().maxValue, 1);
  EXPECT_FALSE(tree.Exists("notes.txt"));
}

// The window is up before the tree is counted: entries that appear as it
// is shown are in the count, so the bar still ends at its maximum.
TEST_F(RemovalTest, TheTreeIsCountedOnlyOnceTheWindowIsShown) {
  NotFirstRun();
  MakeF(tree);
  std::atomic<bool> added{false};
  display->SetWindowHook([&](int32, const WindowSnapshot& s) {
    if (!s.visible || added.exchange(true)) return;
    tree.File("F/late1");
    tree.File("F/S/late2");
  });
  display->QueueAnswer(kRemove);
  Run({tree.Path("F")});
  display->SetWindowHook(nullptr);
  EXPECT_TRUE(added);
  EXPECT_EQ(FinalBar().maxValue, 7);
  EXPECT_EQ(FinalBar().value, 7);
  EXPECT_FALSE(tree.Exists("F"));
}

TEST_F(RemovalTest, WindowIsHiddenBeforeItCloses) {
  NotFirstRun();
  tree.File("notes.txt");
  display->QueueAnswer(kRemove);
  Run({tree.Path("notes.txt")});
  // Closing also takes a window off the screen, so a hidden window shows
  // only in the change before the close.
  std::vector<WindowSnapshot> history = display->History(0);
  auto closed = std::find_if(history.begin(), history.end(),
                             [](const WindowSnapshot& s) { return s.closed; });
  ASSERT_NE(closed, history.end());
  ASSERT_NE(closed, history.begin());
  const WindowSnapshot& before = *std::prev(closed);
  EXPECT_FALSE(before.visible) << "the window was still shown when it closed";
  EXPECT_TRUE(std::any_of(history.begin(), closed,
                          [](const WindowSnapshot& s) { return s.visible; }));
}

// Waits, on the thread that posted it, until the looper that got a quit
// request is gone: the window is then deleted before PostMessage returns.
void AwaitQuitLooper(thread_id looper, uint32 what) {
  if (what == B_QUIT_REQUESTED) wait_for_thread(looper, nullptr);
}

// After the quit request is posted the run must not touch the window:
// here it is deleted before the post even returns, so any later use of
// it is a use after free (reported by AddressSanitizer).
TEST_F(RemovalTest, TheWindowIsNotTouchedOnceItsQuitIsPosted) {
  NotFirstRun();
  tree.File("notes.txt");
  display->QueueAnswer(kRemove);
  {
    BPrivate::ScopedPostObserver quitAtOnce(AwaitQuitLooper);
    Run({tree.Path("notes.txt")});
  }
  EXPECT_TRUE(display->History(0).back().closed);
  EXPECT_FALSE(tree.Exists("notes.txt"));
}

// The rule comes before anything else: the selection is not looked at
// until the notice is answered, so a selection filled in meanwhile is
// the one asked about.
TEST_F(RemovalTest, TheSelectionIsReadOnlyAfterTheFirstRunRule) {
  tree.File("late");
  BMessage selection('RRCV');
  display->SetAlertHandler([&](const BPrivate::AlertModel& alert) {
    if (alert.buttons.size() == 1) {
      entry_ref ref;
      EXPECT_EQ(get_ref_for_path(tree.Path("late").c_str(), &ref), B_OK);
      selection.AddRef("refs", &ref);
      return 0;
    }
    return kCancel;
  });
  Run(&selection);
  std::vector<BPrivate::RecordedAlert> alerts = display->Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].alert.text, kNotice);
  EXPECT_EQ(alerts[1].alert.text, "Are you sure you want to remove late?");
  EXPECT_EQ(display->CountBeeps(), 0);
  EXPECT_TRUE(tree.Exists("late"));
}

TEST_F(RemovalTest, BarEndsExactlyAtItsMaximumOverAnUnchangedTree) {
  NotFirstRun();
  struct Case {
    const char* name;
    void (*make)(TempTree&);
    std::vector<std::string> selection;
    float entries;
  } cases[] = {
      {"one file", [](TempTree& t) { t.File("x"); }, {"x"}, 1},
      {"empty folder", [](TempTree& t) { t.Folder("x"); }, {"x"}, 1},
      {"the tree F", MakeF, {"F"}, 5},
      {"wide", [](TempTree& t) { t.Wide("x", 7, 40); }, {"x"}, 1 + 7 + 280},
      {"deep", [](TempTree& t) { t.Deep("x", 60); }, {"x"}, 60},
      {"links inside to itself and above",
       [](TempTree& t) {
         MakeF(t);
         t.Link("F/S/self", ".");
         t.Link("F/S/up", "../..");
       },
       {"F"}, 7},
      {"several entries",
       [](TempTree& t) {
         MakeF(t);
         t.File("y");
         t.Folder("z");
       },
       {"y", "F", "z"}, 7},
  };
  int32 window = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(tree);
    std::vector<std::string> paths;
    for (const std::string& p : c.selection) paths.push_back(tree.Path(p));
    display->QueueAnswer(kRemove);
    Run(paths);
    EXPECT_EQ(FinalBar(window).maxValue, c.entries);
    EXPECT_EQ(FinalBar(window).value, c.entries);
    for (const std::string& p : c.selection) EXPECT_FALSE(tree.Exists(p)) << p;
    window++;
  }
}

// A folder where something is mounted counts one and gets one message in
// both walks, and neither goes into it: the bar still ends at its
// maximum, and nothing of the mounted tree is touched or named.
TEST_F(RemovalTest, AMountedFolderIsNeitherCountedIntoNorEntered) {
  NotFirstRun();
  tree.Folder("outside");
  tree.File("outside/precious");
  tree.File("outside/also");
  tree.Folder("sel");
  tree.File("sel/own");
  tree.Folder("sel/mnt");
  if (const std::string why = Mount(tree.Path("outside"), tree.Path("sel/mnt"));
      !why.empty())
    GTEST_SKIP() << why;
  display->QueueAnswer(kRemove);
  Run({tree.Path("sel")});
  UnmountBeneath(tree.Root());
  EXPECT_EQ(FinalBar().maxValue, 3);
  EXPECT_EQ(FinalBar().value, 3);
  const std::vector<std::string> labels = Labels();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "precious"), 0);
  EXPECT_TRUE(tree.Exists("outside/precious"));
  EXPECT_FALSE(tree.Exists("sel/own"));
  EXPECT_TRUE(tree.Exists("sel/mnt"));
}

TEST_F(RemovalTest, LinksAreRemovedAsLinksAndNeverFollowed) {
  NotFirstRun();
  tree.Folder("target");
  tree.File("target/keep");
  tree.Link("to-folder", "target");
  tree.Link("dangling", "nowhere");
  tree.Link("to-file", "target/keep");
  for (const char* link : {"to-folder", "dangling", "to-file"}) {
    SCOPED_TRACE(link);
    display->QueueAnswer(kRemove);
    Run({tree.Path(link)});
    int32 window = display->CountWindows() - 1;
    EXPECT_FALSE(tree.Exists(link));
    EXPECT_EQ(FinalBar(window).maxValue, 1);
    EXPECT_THAT(Labels(window), ElementsAre(link));
  }
  EXPECT_TRUE(tree.Exists("target/keep"));
}

TEST_F(RemovalTest, FolderSelectedWithAnEntryBeneathItEndsShort) {
  NotFirstRun();
  struct Case {
    std::vector<std::string> selection;
    float max, value;
  } cases[] = {
      // S and c are counted twice; S's own turn finds it gone: one more
      // message, short by the one entry beneath S.
      {{"F", "F/S"}, 7, 6},
      // S goes first; F's walk no longer meets S nor c.
      {{"F/S", "F"}, 7, 5},
      // A file beneath: counted twice, one message each time: at the max.
      {{"F", "F/a"}, 6, 6},
  };
  int32 window = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection[0] + " then " + c.selection[1]);
    MakeF(tree);
    display->QueueAnswer(kRemove);
    Run({tree.Path(c.selection[0]), tree.Path(c.selection[1])});
    EXPECT_EQ(FinalBar(window).maxValue, c.max);
    EXPECT_EQ(FinalBar(window).value, c.value);
    EXPECT_FALSE(tree.Exists("F"));
    window++;
  }
}

TEST_F(RemovalTest, TreeTenThousandFoldersDeepIsCountedAndRemovedWhole) {
  NotFirstRun();
  tree.Deep("deep", 10000);
  display->QueueAnswer(kRemove);
  Run({tree.Path("deep")});
  EXPECT_EQ(FinalBar().maxValue, 10000);
  EXPECT_EQ(FinalBar().value, 10000);
  EXPECT_FALSE(tree.Exists("deep"));
}

TEST_F(RemovalTest, TreeDeeperThanTheOpenFileLimitStaysAndNothingBreaks) {
  NotFirstRun();
  tree.Deep("deep", 1000);
  {
    FileLimit low(200);
    ASSERT_TRUE(low.Ok());
    display->QueueAnswer(kRemove);
    Run({tree.Path("deep")});
  }

  // The first folder that cannot be opened counts 1 and stays, being not
  // empty, and so does every folder above it.
  EXPECT_EQ(tree.Count("deep"), 1000);
  ViewState bar = FinalBar();
  EXPECT_GT(bar.maxValue, 100);
  EXPECT_LT(bar.maxValue, 200);
  EXPECT_EQ(bar.value, bar.maxValue);
}

}  // namespace
}  // namespace qdtest
