// Removal scenarios that other removal tools are held to, run through
// ./quelldrop on the terminal display as a user would run them: what is
// left afterwards, what the run says and the exit status (0 when every
// selected entry is gone, 1 when something stayed, 2 for a refused
// selection, 128 + n for a removal stopped by signal n).
#include "ChildProcess.h"
#include "Immutable.h"
#include "Mounts.h"
#include "PtySession.h"
#include "RunHold.h"
#include "TempTree.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qdtest::PtySession;
using qdtest::RemoveTree;
using qdtest::RunChild;
using qdtest::TempTree;

// A chain of `depth` folders of `nameLength`-byte names under `top`,
// made through descriptors (its paths are longer than PATH_MAX).
void LongChain(const std::string& top, int depth, size_t nameLength) {
  // Only the top is opened by path; from here on each step names a single entry relative to an
  // open descriptor. With depth 200 and 200-byte names the bottom lies 200 * 201 = 40200 bytes
  // below `top`, far past the 4096 of PATH_MAX on Linux.
  int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  const std::string name(nameLength, 'n');
  // Each round makes one folder, opens it and lets its parent go, so no more than two descriptors
  // are open at once, whatever the depth.
  for (int level = 0; level < depth; ++level) {
    ASSERT_EQ(::mkdirat(dir, name.c_str(), 0755), 0);
    int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    // Checked after the parent is closed, so a failed open returns without a descriptor left
    // behind.
    ASSERT_GE(next, 0);
    dir = next;
  }
  // Gives the deepest folder an entry, so the chain does not end in an empty folder.
  int file = ::openat(dir, "last", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ::close(file);
  ::close(dir);
}

// Mounts on the tree's `target` the tree's `source`, or with `type` a
// new file system of that type; skips the test where that is not allowed.
void Mount(TempTree& t, const std::string& source, const std::string& target,
           const char* type = nullptr) {
  // With a type, `source` goes through as it stands ("tmpfs" is no path in the tree); without one
  // it is a tree path for a bind mount. An empty answer means mounted, other text is the reason it
  // was not.
  const std::string why = qdtest::Mount(
      type != nullptr ? source : t.Path(source), t.Path(target), type);
  // GTEST_SKIP returns from this helper only. The calling setUp runs on and may still make its
  // files; the test body then sees IsSkipped() and stops before the run.
  if (!why.empty()) GTEST_SKIP() << why;
}

// Mounts on the tree's new folder `target` an ext4 of 128-byte inodes,
// which keep no birth times; skips the test where that cannot be done.
void MountExt4WithoutBirthTimes(TempTree& t, const std::string& target) {
  // The mount point has to exist first. The image is a file beside it in the tree, named after it
  // with ".img".
  t.Folder(target);
  const std::string why = qdtest::MountNewExt4(t.Path(target + ".img"),
                                               t.Path(target), {"-I", "128"});
  if (!why.empty()) GTEST_SKIP() << why;
}

// The hooks run in this order: setUp, afterChown, whileAsked, betweenWalks, the signal, and check
// last. Plain entries of the table fill the fields by position and the others by designators,
// which C++ wants in declaration order, so a new field belongs at the end and with a default.
struct Scenario {
  // Shown with a failure through SCOPED_TRACE. The tests themselves are told apart only by their
  // index in the table, so an entry put in the middle renumbers those after it.
  const char* what;
  // Runs before Run() has made the config folder and the settings file, so it cannot change the
  // settings file's mode; afterChown can.
  std::function<void(TempTree&)> setUp;
  // Paths relative to the tree's root, handed to the program as full paths in this order. Several
  // scenarios count on the order: what comes first is where the run is held.
  std::vector<std::string> selected;
  int status;
  // Runs after the status and the text were compared. It also gives back permissions and
  // attributes that setUp took away, once it has looked at what they kept.
  std::function<void(TempTree&)> check;
  // Done once the removal walk has begun (its first entry is gone), with
  // the run held there: the count has seen the tree as it was, the
  // removal meets it changed.
  std::function<void(TempTree&)> betweenWalks = nullptr;
  bool unprivileged = false;  // run as nobody: root passes permission bits
  // Done while the question is up, before anything was counted.
  std::function<void(TempTree&)> whileAsked = nullptr;
  // Each shown in what the run says; "{}" stands for the tree's root.
  std::vector<std::string> says = {};
  // The selection is refused before anything is asked.
  bool refused = false;
  // Sent once the removal has begun, with the run held as for
  // betweenWalks, so it is taken before the next removal.
  int signal = 0;
  // Run under this command (say, a lower open-file limit).
  std::vector<std::string> under = {};
  // Done as root once an unprivileged scenario's tree became nobody's.
  std::function<void(TempTree&)> afterChown = nullptr;
  // Each never shown in what the run says.
  std::vector<std::string> neverSays = {};
  // The settings file's contents before the run ("" for an empty one).
  std::string settings = "";
};

// The settings file's place in a scenario's tree, and the first-run
// notice that its absence brings.
constexpr char kSettings[] = "config/Kelvora.Quelldrop";
constexpr char kFirstRun[] = "Looks like this is the first time";

std::vector<Scenario> Scenarios();

// One test per scenario, so that they run side by side.
class ScenariosTest : public ::testing::TestWithParam<size_t> {
 protected:
  // TearDown comes before the fixture's members are destroyed, so the mounts are gone by the time
  // `tree` goes. It also runs for a test that was skipped or failed halfway.
  void TearDown() override { qdtest::UnmountBeneath(tree.Root()); }

  // Drives one run in a pseudo-terminal: prepares the tree, starts the program, answers its
  // question and returns its exit status, with what it said left in fText. It returns a value, so
  // only EXPECT checks fit here: a failed one is recorded and the run is still carried to its end.
  int Run(const Scenario& s) {
    // A setUp may have made the folder itself, as the scenario that selects it does.
    if (!tree.Exists("config")) tree.Folder("config");
    // Written before the chown below, so an unprivileged run owns its settings file, and before
    // afterChown, which may narrow its mode.
    tree.File(kSettings, s.settings);  // not the first run
    std::vector<std::string> argv;
    if (s.unprivileged) {
      // Without root this is a failure and not a skip. The -1 equals no scenario's status, so the
      // comparison in the test body fails as well.
      if (::geteuid() != 0) {
        ADD_FAILURE() << "needs root to act as nobody";
        return -1;
      }
      // The tree becomes nobody's, so nobody can work in it.
      EXPECT_EQ(RunChild({"/bin/chown", "-R", "-h", "65534:65534", tree.Root()}).status, 0);
      // Has to follow the recursive chown, which would take back any owner set before it.
      if (s.afterChown) s.afterChown(tree);
      // Only the child changes user: the test process stays root and can inspect or repair the
      // tree afterwards. Clearing the groups keeps root's supplementary groups from granting
      // access that nobody lacks.
      argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
              "--clear-groups", "--"};
    }
    // The wrapper goes right before the program and so after setpriv, if that is there. For the
    // descriptor scenario the command becomes: /usr/bin/prlimit --nofile=10:10, the quelldrop
    // script, then the tree's F and x.
    argv.insert(argv.end(), s.under.begin(), s.under.end());
    argv.push_back(QD_REPO_DIR "/quelldrop");
    for (const std::string& p : s.selected) argv.push_back(tree.Path(p));
    PtySession session;
    // A run is held only when something has to happen in the middle of its removal; the others go
    // straight through.
    const bool held = s.betweenWalks || s.signal != 0;
    std::vector<std::string> env{"BE_DISPLAY=terminal", "TERM=xterm",
                                 "XDG_CONFIG_HOME=" + tree.Path("config"),
                                 "QD_BUILD_DIR=" QD_BINARY_DIR};
    // Held once its first entry went.
    qdtest::RunHold hold(tree.Path("config"), 1);
    // The hold is made for each run, but only a run that is to be held gets its environment. Given
    // to another, it would hold a run that nobody waits for.
    if (held)
      for (const std::string& each : hold.Env()) env.push_back(each);
    EXPECT_TRUE(session.Start(argv, env));
    // A refused selection ends without a question, so there is nothing to answer and no hook to
    // call; the message and the status are the whole result.
    if (s.refused) {
      int status = session.Wait();
      fText = session.Text();
      return status;
    }
    // Seeing the question proves that the selection has been taken. A hook run sooner could change
    // the tree before the program had looked at it, and the scenario would test nothing.
    EXPECT_TRUE(session.WaitFor("Are you sure you want to remove"))
        << session.Text();
    if (s.whileAsked) s.whileAsked(tree);
    session.Send("r");
    if (held) {
      // Waiting here fixes the point in the run: one entry is gone and no more goes until Release.
      // The scenarios' exact counts, such as "1 removed", rest on it.
      EXPECT_TRUE(hold.AwaitHeld()) << session.Text();
      if (s.betweenWalks) s.betweenWalks(tree);
      // Taken by the held thread, which then removes nothing more.
      if (s.signal != 0) {
        EXPECT_EQ(::kill(session.Pid(), s.signal), 0);
      }
      // Comes after the signal, so that it is already there when the removal goes on. Without the
      // release the Wait below would be waiting for a run that stays held.
      hold.Release();
    }
    // The text is taken only after the end, so that the closing report is in it.
    int status = session.Wait();
    fText = session.Text();
    EXPECT_TRUE(session.ModesRestored()) << "the terminal was given back";
    return status;
  }

  TempTree tree;
  // What the last run said; Run() sets it just before returning, and it stays empty if the run was
  // never started. The test body searches it for `says` and `neverSays`.
  std::string fText;
};

// The immutable attribute on an entry of the tree from setUp to check;
// a setUp skips the scenario where it cannot be set.
struct Lock {
  // Two pointers deep so that copies share one slot: setUp and check each capture their own copy
  // of the Lock, yet check must release what setUp placed. The outer pointer also makes the
  // lambdas copyable, which std::function requires and a bare unique_ptr would prevent.
  std::shared_ptr<std::unique_ptr<qdtest::Immutable>> held =
      std::make_shared<std::unique_ptr<qdtest::Immutable>>();
  // Const because a lambda's by-value captures are const unless it is mutable; only the shared
  // slot changes, not the Lock itself. With `appendOnly` the entry takes the append-only attribute
  // in place of the immutable one.
  void Set(const std::string& path, bool appendOnly = false) const {
    *held = std::make_unique<qdtest::Immutable>(path, appendOnly);
    if (!(*held)->Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;
  }
  // The checks call this last: before it, the attribute still explains why the entry stayed.
  void Release() const { held->reset(); }
};

// Builds the table anew at each call: once to count the entries when the tests are registered, and
// once more in each test to pick its own. The order must therefore come out the same each time,
// and work on the file system belongs inside the lambdas, not in this body.
std::vector<Scenario> Scenarios() {
  // 255 bytes is the longest name that Linux's common file systems take.
  const std::string name255(255, 'x');
  const Lock lock;
  std::vector<Scenario> scenarios = {
      {"a folder that cannot be listed keeps what it holds",
       [](TempTree& t) {
         // Mode 0 stops even the owner from listing the folder. Its file can then be neither found
         // nor removed, and the folder, not being empty, stays as well: status 1.
         t.Folder("locked");
         t.File("locked/inside");
         ::chmod(t.Path("locked").c_str(), 0);
       },
       {"locked"}, 1,
       [](TempTree& t) {
         EXPECT_TRUE(t.Exists("locked"));
         ::chmod(t.Path("locked").c_str(), 0755);
         EXPECT_TRUE(t.Exists("locked/inside"));
       },
       nullptr, true},
      {"an empty folder that cannot be listed is removed",
       [](TempTree& t) {
         // The same mode 0, but status 0: removing an empty folder asks for write permission on
         // its parent, not for reading the folder itself.
         t.Folder("empty");
         ::chmod(t.Path("empty").c_str(), 0);
       },
       {"empty"}, 0, [](TempTree& t) { EXPECT_FALSE(t.Exists("empty")); },
       nullptr, true},
      {"a dangling link is removed as a link",
       [](TempTree& t) { t.Link("dangling", "nowhere"); },
       {"dangling"}, 0,
       [](TempTree& t) { EXPECT_FALSE(t.Exists("dangling")); }},
      {"a link to a folder is removed, the folder is not entered",
       [](TempTree& t) {
         t.Folder("target");
         t.File("target/kept");
         t.Link("link", "target");
       },
       {"link"}, 0,
       [](TempTree& t) {
         EXPECT_FALSE(t.Exists("link"));
         // Had the link been followed, this file would be gone.
         EXPECT_TRUE(t.Exists("target/kept"));
       }},
      {"a folder that vanishes between the two walks",
       [](TempTree& t) {
         // "big" is selected first so that the hold falls inside it, with "small" counted but not
         // yet touched. The hook then takes small/sub away, and an entry already gone must not
         // count as one that stayed: the status is 0.
         t.Wide("big", 2, 5);
         t.Folder("small");
         t.Folder("small/sub");
         t.File("small/sub/a");
       },
       {"big", "small"}, 0,
       [](TempTree& t) {
         EXPECT_FALSE(t.Exists("big"));
         EXPECT_FALSE(t.Exists("small"));
       },
       [](TempTree& t) { RemoveTree(t.Path("small/sub")); }},
      {"a file replaced by a folder between the two walks",
       [](TempTree& t) {
         t.Wide("big", 2, 5);
         t.Folder("small");
         t.File("small/x");
       },
       {"big", "small"}, 0,
       [](TempTree& t) {
         EXPECT_FALSE(t.Exists("big"));
         EXPECT_FALSE(t.Exists("small"));
       },
       [](TempTree& t) {
         ::unlink(t.Path("small/x").c_str());
         // What was counted as a file is now a folder with something in it, so a plain unlink no
         // longer does. The removal has to go by what it meets, not by what the count saw.
         t.Folder("small/x");
         t.File("small/x/y");
       }},
      {"names of 255 bytes",
       [name255](TempTree& t) {
         t.Folder("long");
         // The longest name appears both inside a selected folder and as a selected folder itself,
         // so the walk and the handling of the selection each meet it.
         t.File("long/" + name255);
         t.Folder(name255);
         t.File(name255 + "/" + name255);
       },
       {"long", name255}, 0,
       [name255](TempTree& t) {
         EXPECT_FALSE(t.Exists("long"));
         EXPECT_FALSE(t.Exists(name255));
       }},
      {"200 levels of 200-byte names, past PATH_MAX",
       [](TempTree& t) {
         t.Folder("deep");
         // If a step of LongChain fails, the fatal failure leaves only that function, and the test
         // body stops before the run.
         LongChain(t.Path("deep"), 200, 200);
       },
       {"deep"}, 0, [](TempTree& t) { EXPECT_FALSE(t.Exists("deep")); }},
      {"the selected entry's folder renamed while the question is up",
       [](TempTree& t) {
         // Only the parent gets a new name; x is still in the same folder. That is no move of the
         // entry, so it goes and the status is 0, unlike a selected folder that is itself renamed,
         // which stays with status 1.
         t.Folder("dir");
         t.File("dir/x");
       },
       {"dir/x"}, 0,
       [](TempTree& t) {
         EXPECT_FALSE(t.Exists("dir2/x")) << "found in its folder's new place";
         EXPECT_TRUE(t.Exists("dir2"));
       },
       nullptr, false,
       [](TempTree& t) {
         ::rename(t.Path("dir").c_str(), t.Path("dir2").c_str());
       }},
      {"renamed, and another folder made at the old place",
       [](TempTree& t) {
         t.Folder("dir");
         // The contents tell the two files named x apart: "selected" must go from dir2, and
         // "stranger", made later at the old path, must stay.
         t.File("dir/x", "selected");
       },
       {"dir/x"}, 0,
       [](TempTree& t) {
         EXPECT_FALSE(t.Exists("dir2/x"));
         EXPECT_EQ(t.Read("dir/x"), "stranger") << "never another folder's entry";
       },
       nullptr, false,
       [](TempTree& t) {
         ::rename(t.Path("dir").c_str(), t.Path("dir2").c_str());
         t.Folder("dir");
         t.File("dir/x", "stranger");
       }},
      {"a folder with a million entries",
       [](TempTree& t) { t.Wide("million", 1, 1000000); },
       {"million"}, 0, [](TempTree& t) { EXPECT_FALSE(t.Exists("million")); }},
      {.what = "an immutable file deep inside is named with the selected folder",
       .setUp =
           [lock](TempTree& t) {
             // Four entries: imm, imm/s, imm/a and imm/s/locked. Only imm/a can go; the locked
             // file keeps imm/s from being empty, and that keeps imm. Hence "1 removed, 3 still
             // there".
             t.Folder("imm");
             t.Folder("imm/s");
             t.File("imm/a");
             t.File("imm/s/locked");
             lock.Set(t.Path("imm/s/locked"));
           },
       .selected = {"imm"},
       .status = 1,
       .check =
           [lock](TempTree& t) {
             EXPECT_TRUE(t.Exists("imm/s/locked"));
             EXPECT_FALSE(t.Exists("imm/a"));
             lock.Release();
           },
       .says = {"{}/imm: partly removed (1 removed, 3 still there): cannot "
                "remove {}/imm/s/locked: Operation not permitted"}},
      {.what = "a folder inside that cannot be listed is named with the "
               "selected one",
       .setUp =
           [](TempTree& t) {
             // nbt/y goes, nbt and nbt/sub stay. What nbt/sub holds cannot be counted, so the
             // report says "at least 2" where the scenario above gives an exact number.
             t.Folder("nbt");
             t.Folder("nbt/sub");
             t.File("nbt/sub/x");
             t.File("nbt/y");
             ::chmod(t.Path("nbt/sub").c_str(), 0);
           },
       .selected = {"nbt"},
       .status = 1,
       .check =
           [](TempTree& t) {
             EXPECT_FALSE(t.Exists("nbt/y"));
             ::chmod(t.Path("nbt/sub").c_str(), 0755);
             EXPECT_TRUE(t.Exists("nbt/sub/x"));
           },
       .unprivileged = true,
       .says = {"{}/nbt: partly removed (1 removed, at least 2 still there): "
                "cannot read {}/nbt/sub: Permission denied"}},
      {.what = "out of descriptors after the question is not a refusal",
       .setUp =
           [](TempTree& t) {
             // With the limit at 10 the display takes 8 descriptors and the two held entries the
             // rest, so the removal itself finds none free. The question had been answered by
             // then, which makes this status 1 and not the 2 of a refusal.
             t.Folder("F");
             t.Folder("F/G");
             t.File("F/G/b");
             t.File("x");
           },
       .selected = {"F", "x"},
       .status = 1,
       .check =
           [](TempTree& t) {
             EXPECT_TRUE(t.Exists("F/G/b"));
             EXPECT_TRUE(t.Exists("x"));
           },
       .says = {"{}/F: not removed: Too many open files",
                "{}/x: not removed: Too many open files"},
       // Two above what the display needs: one for each selected entry,
       // held from the selection on.
       .under = {"/usr/bin/prlimit", "--nofile=10:10"}},
      {.what = "the settings folder itself goes, and is not made again",
       .setUp =
           [](TempTree& t) {
             // Made here with a file of its own; Run() finds the folder there and only adds the
             // settings file. The check after the end shows whether the run saved anything back
             // into it.
             t.Folder("config");
             t.File("config/other");
           },
       .selected = {"config"},
       .status = 0,
       .check = [](TempTree& t) { EXPECT_FALSE(t.Exists("config")); }},
      {.what = "a bind mount inside the selection is not entered",
       .setUp =
           [](TempTree& t) {
             t.Folder("outside");
             t.File("outside/precious");
             t.Folder("sel");
             t.File("sel/own");
             t.Folder("sel/deep");
             t.Folder("sel/deep/mnt");
             // Hidden by the mount that follows, so the run cannot see it and it is not in the
             // count: sel, sel/own, sel/deep and sel/deep/mnt make four, of which sel/own goes and
             // three stay.
             t.File("sel/deep/mnt/covered");
             Mount(t, "outside", "sel/deep/mnt");
           },
       .selected = {"sel"},
       .status = 1,
       .check =
           [](TempTree& t) {
             EXPECT_TRUE(t.Exists("outside/precious"));
             EXPECT_FALSE(t.Exists("sel/own"));
             EXPECT_TRUE(t.Exists("sel/deep/mnt"));
           },
       // The mount point counts as staying; nothing of what is mounted.
       .says = {"sel: partly removed (1 removed, 3 still there): {}/sel/deep/mnt: "
                "a file system is mounted there"}},
      {.what = "a tmpfs inside the selection is not entered",
       .setUp =
           [](TempTree& t) {
             t.Folder("sel");
             t.Folder("sel/tmp");
             // Mounted before sel/tmp/kept is made, so that this file lies on the tmpfs and not in
             // the folder beneath. The check still sees it, since unmounting waits for TearDown.
             Mount(t, "tmpfs", "sel/tmp", "tmpfs");
             t.File("sel/tmp/kept");
             t.File("sel/other");
           },
       .selected = {"sel"},
       .status = 1,
       .check =
           [](TempTree& t) {
             EXPECT_TRUE(t.Exists("sel/tmp/kept"));
             EXPECT_FALSE(t.Exists("sel/other"));
           },
       .says = {"a file system is mounted there"}},
      {.what = "a file bind-mounted inside the selection stays",
       .setUp =
           [](TempTree& t) {
             t.File("outside", "precious");
             t.Folder("sel");
             // A file can be bind-mounted only on something that exists and is no folder, so sel/f
             // is made first.
             t.File("sel/f");
             Mount(t, "outside", "sel/f");
           },
       .selected = {"sel"},
       .status = 1,
       .check =
           [](TempTree& t) {
             EXPECT_EQ(t.Read("outside"), "precious");
             EXPECT_TRUE(t.Exists("sel/f"));
           },
       .says = {"a file system is mounted there"}},
      {.what = "a selected mount point is refused before the question",
       .setUp =
           [](TempTree& t) {
             t.Folder("outside");
             t.File("outside/precious");
             t.Folder("mnt");
             t.File("other");
             Mount(t, "outside", "mnt");
           },
       .selected = {"other", "mnt"},
       .status = 2,
       .check =
           [](TempTree& t) {
             EXPECT_TRUE(t.Exists("outside/precious"));
             // "other" comes before the mount point in the selection, so its staying shows that
             // the whole selection is checked before anything goes.
             EXPECT_TRUE(t.Exists("other")) << "nothing at all is removed";
           },
       .says = {"mnt: a file system is mounted there"},
       .refused = true},
      {.what = "a selected file replaced by a folder while the question is up",
       .setUp = [](TempTree& t) { t.File("target", "confirmed"); },
       .selected = {"target"},
       .status = 1,
       .check =
           [](TempTree& t) {
             // Both sides must survive: the confirmed file under its new name, and the folder that
             // took its old one with all its contents.
             EXPECT_EQ(t.Read("away"), "confirmed");
             EXPECT_TRUE(t.Exists("target/inner/x"));
           },
       .whileAsked =
           [](TempTree& t) {
             ::rename(t.Path("target").c_str(), t.Path("away").c_str());
             t.Folder("target");
             t.Folder("target/inner");
             t.File("target/inner/x");
           },
       .says = {"target: not removed: changed since it was selected"}},
      {.what = "a selected folder replaced by another while the question is up",
       .setUp =
           [](TempTree& t) {
             t.Folder("dir");
             t.File("dir/confirmed");
           },
       .selected = {"dir"},
       .status = 1,
       .check =
           [](TempTree& t) {
             EXPECT_TRUE(t.Exists("away/confirmed"));
             EXPECT_TRUE(t.Exists("dir/stranger"));
           },
       .whileAsked =
           [](TempTree& t) {
             ::rename(t.Path("dir").c_str(), t.Path("away").c_str());
             t.Folder("dir");
             t.File("dir/stranger");
           },
       .says = {"dir: not removed: changed since it was selected"}},
      // The new file gets the old one's node number at once on ext4.
      {.what = "a selected file removed and made anew while the question is up",
       .setUp = [](TempTree& t) { t.File("target", "confirmed"); },
       .selected = {"target"},
       .status = 1,
       .check = [](TempTree& t) { EXPECT_EQ(t.Read("target"), "new"); },
       .whileAsked =
           [](TempTree& t) {
             ::unlink(t.Path("target").c_str());
             t.File("target", "new");
           },
       .says = {"target: not removed: changed since it was selected"}},
      {.what = "a selected folder renamed while the question is up",
       .setUp =
           [](TempTree& t) {
             // Nothing takes the old name here, so the report says "moved". In the scenarios where
             // something else stands at the old path it says "changed" instead.
             t.Folder("dir");
             t.File("dir/inside");
           },
       .selected = {"dir"},
       .status = 1,
       .check = [](TempTree& t) { EXPECT_TRUE(t.Exists("away/inside")); },
       .whileAsked =
           [](TempTree& t) {
             ::rename(t.Path("dir").c_str(), t.Path("away").c_str());
           },
       .says = {"dir: moved since it was selected; not removed"}},
      {.what = "a selected file moved to another folder while the question "
               "is up",
       .setUp =
           [](TempTree& t) {
             t.Folder("elsewhere");
             t.File("target", "kept");
             t.File("other");
           },
       .selected = {"target", "other"},
       .status = 1,
       .check =
           [](TempTree& t) {
             // One selected entry that has moved does not hold up the rest: "other" still goes,
             // and the status is 1 for the one that stayed.
             EXPECT_EQ(t.Read("elsewhere/target"), "kept");
             EXPECT_FALSE(t.Exists("other"));
           },
       .whileAsked =
           [](TempTree& t) {
             ::rename(t.Path("target").c_str(),
                      t.Path("elsewhere/target").c_str());
           },
       .says = {"target: moved since it was selected; not removed"}},
      // Whether an entry itself may go is known before the question: a
      // folder that could not would otherwise be emptied first.
      {.what = "an entry of a folder the user may not change is refused",
       .setUp =
           [](TempTree& t) {
             // Removing ro/w takes write permission on ro, which mode 0555 denies even to its
             // owner. The chown in Run() makes nobody that owner and leaves the mode as it is.
             t.Folder("ro");
             t.Folder("ro/w");
             t.File("ro/w/inside");
             t.File("free");
             ::chmod(t.Path("ro").c_str(), 0555);
           },
       .selected = {"free", "ro/w"},
       .status = 2,
       .check =
           [](TempTree& t) {
             EXPECT_TRUE(t.Exists("ro/w/inside"));
             EXPECT_TRUE(t.Exists("free")) << "nothing at all is removed";
           },
       .unprivileged = true,
       .says = {"{}/ro/w: cannot be removed: its folder may not be changed"},
       .refused = true},
      {.what = "another user's folder in a sticky folder is refused",
       .setUp =
           [](TempTree& t) {
             t.Folder("shared");
             t.Folder("shared/theirs");
             t.File("shared/theirs/inside");
           },
       .selected = {"shared/theirs"},
       .status = 2,
       .check = [](TempTree& t) { EXPECT_TRUE(t.Exists("shared/theirs/inside")); },
       .unprivileged = true,
       .says = {"{}/shared/theirs: cannot be removed: it is another user's, in "
                "a folder where only an entry's owner may remove it"},
       .refused = true,
       .afterChown =
           [](TempTree& t) {
             // The folder itself must be root's too: in a sticky folder the owner of the folder
             // may remove any entry, not just the entry's own owner. Mode 01777 lets everyone
             // write, so only the sticky rule stands in the way.
             EXPECT_EQ(::lchown(t.Path("shared").c_str(), 0, 0), 0);
             EXPECT_EQ(::lchown(t.Path("shared/theirs").c_str(), 0, 0), 0);
             EXPECT_EQ(::chmod(t.Path("shared").c_str(), 01777), 0);
           }},
      {.what = "one's own folder in another user's sticky folder goes",
       .setUp =
           [](TempTree& t) {
             t.Folder("shared");
             t.Folder("shared/mine");
             t.File("shared/mine/inside");
           },
       .selected = {"shared/mine"},
       .status = 0,
       .check = [](TempTree& t) { EXPECT_FALSE(t.Exists("shared/mine")); },
       .unprivileged = true,
       .afterChown =
           [](TempTree& t) {
             // Only the sticky folder goes back to root. shared/mine stays nobody's after the
             // chown, and owning the entry is enough.
             EXPECT_EQ(::lchown(t.Path("shared").c_str(), 0, 0), 0);
             EXPECT_EQ(::chmod(t.Path("shared").c_str(), 01777), 0);
           }},
      // The permission bits do not show an append-only folder: the
      // selected folder is emptied, and the outcome says so.
      {.what = "a folder in an append-only folder is emptied and said to stay",
       .setUp =
           [lock](TempTree& t) {
             t.Folder("ap");
             t.Folder("ap/w");
             t.File("ap/w/inside");
             // Append-only lets entries be added to ap but not removed from it. The attribute does
             // not reach into ap/w, so its file goes while ap/w itself stays.
             lock.Set(t.Path("ap"), true);
           },
       .selected = {"ap/w"},
       .status = 1,
       .check =
           [lock](TempTree& t) {
             EXPECT_TRUE(t.Exists("ap/w"));
             EXPECT_FALSE(t.Exists("ap/w/inside"));
             lock.Release();
           },
       .says = {"{}/ap/w: not removed: its contents were removed, the folder "
                "itself stays: Operation not permitted"}},
      {.what = "the settings file itself goes, and is not made again",
       .setUp = [](TempTree& t) { t.File("other"); },
       .selected = {kSettings, "other"},
       .status = 0,
       .check =
           [](TempTree& t) {
             EXPECT_FALSE(t.Exists(kSettings)) << "written again at the end";
             EXPECT_FALSE(t.Exists("other"));
           }},
      // A settings file that is there but cannot be read is no first run,
      // and what it holds stays exactly as it was.
      {.what = "a settings file its owner may not read is kept",
       .setUp = [](TempTree& t) { t.File("f"); },
       .selected = {"f"},
       .status = 0,
       .check =
           [](TempTree& t) {
             EXPECT_FALSE(t.Exists("f"));
             struct stat st;
             ASSERT_EQ(::stat(t.Path(kSettings).c_str(), &st), 0);
             // Compared before the chmod below changes it. Mode 0200 would have let the run
             // overwrite the file, so the stored text read afterwards shows that it did not.
             EXPECT_EQ(st.st_mode & 07777, 0200u);
             ::chmod(t.Path(kSettings).c_str(), 0600);
             EXPECT_EQ(t.Read(kSettings), "stored position");
           },
       .unprivileged = true,
       .says = {"the settings file {}/config/Kelvora.Quelldrop cannot be read "
                "(Permission denied); it is left as it is, and this run "
                "neither uses nor saves settings"},
       .afterChown =
           [](TempTree& t) {
             // Done here because the settings file does not exist yet while setUp runs.
             EXPECT_EQ(::chmod(t.Path(kSettings).c_str(), 0200), 0);
           },
       .neverSays = {kFirstRun},
       .settings = "stored position"},
      {.what = "a settings file that fails every open is kept",
       .setUp =
           [](TempTree& t) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
             GTEST_SKIP() << "a preloaded library cannot come before the "
                             "sanitizer's runtime";
#endif
             t.File("f");
           },
       .selected = {"f"},
       .status = 0,
       .check =
           [](TempTree& t) {
             EXPECT_FALSE(t.Exists("f"));
             // The library is preloaded by env for the run alone, so the test's own read opens the
             // file normally.
             EXPECT_EQ(t.Read(kSettings), "stored position");
           },
       .says = {"the settings file {}/config/Kelvora.Quelldrop cannot be read "
                "(Input/output error)"},
       .under = {"/usr/bin/env", "LD_PRELOAD=" QD_FAIL_OPEN_FILE,
                 "QD_FAIL_OPEN=Kelvora.Quelldrop"},
       .neverSays = {kFirstRun},
       .settings = "stored position"},
      {.what = "a selected file with another name elsewhere goes, the other "
               "name stays",
       .setUp =
           [](TempTree& t) {
             t.Folder("elsewhere");
             t.File("target", "shared");
             // A hard link: both names lead to one node, which lives on after "target" is gone.
             // neverSays makes sure that the node's survival is not reported as a move.
             ASSERT_EQ(::link(t.Path("target").c_str(),
                              t.Path("elsewhere/second").c_str()),
                       0);
           },
       .selected = {"target"},
       .status = 0,
       .check =
           [](TempTree& t) {
             EXPECT_FALSE(t.Exists("target"));
             EXPECT_EQ(t.Read("elsewhere/second"), "shared");
           },
       .neverSays = {"moved since it was selected"}},
      // Without birth times only a hold on the selected node keeps its
      // number from going to the new file.
      {.what = "removed and made anew while asked, where no birth times are kept",
       .setUp =
           [](TempTree& t) {
             // Mounted first, so that the target is made on the new ext4 and not in the folder
             // beneath it.
             MountExt4WithoutBirthTimes(t, "ext");
             t.File("ext/target", "confirmed");
           },
       .selected = {"ext/target"},
       .status = 1,
       .check = [](TempTree& t) { EXPECT_EQ(t.Read("ext/target"), "new"); },
       .whileAsked =
           [](TempTree& t) {
             ::unlink(t.Path("ext/target").c_str());
             t.File("ext/target", "new");
           },
       .says = {"target: not removed: changed since it was selected"}},
  };
  // Each selected entry is held open until it is removed: past the
  // open-file limit the selection is refused whole, not taken unheld.
  std::vector<std::string> many;
  // Twenty selected entries against a limit of 16, so they could not be held open together even if
  // the program needed no other descriptor. The lambdas copy `many`, since this local is gone when
  // they run.
  for (int i = 0; i < 20; ++i) many.push_back("f" + std::to_string(i));
  scenarios.push_back(
      {.what = "more entries selected than can be held open",
       .setUp =
           [many](TempTree& t) {
             for (const std::string& name : many) t.File(name);
           },
       .selected = many,
       .status = 2,
       .check =
           [many](TempTree& t) {
             for (const std::string& name : many) EXPECT_TRUE(t.Exists(name));
           },
       .says = {"cannot be held open until it is removed: the open-file "
                "limit (16) is reached; select fewer entries at once"},
       .refused = true,
       .under = {"/usr/bin/prlimit", "--nofile=16:16"}});
  // A stop during the removal: nothing more goes, and what stayed is named.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // sigabbrev_np gives the name without its prefix, "INT" for SIGINT, so the report is searched
    // for "stopped by SIGINT". The statuses come to 130 for SIGINT, 143 for SIGTERM and 129 for
    // SIGHUP.
    const std::string name = std::string("SIG") + sigabbrev_np(signal);
    scenarios.push_back(
        {.what = "a stop during the removal",
         .setUp =
             [](TempTree& t) {
               // One top folder, 4 folders in it and 10 entries in each make 1 + 4 + 40 = 45. The
               // run is held after its first removal and takes the signal there, so 44 are left
               // and "later" is never reached.
               t.Wide("big", 4, 10);
               t.File("later");
             },
         .selected = {"big", "later"},
         .status = 128 + signal,
         // The signal came after the first removal: it is the only one.
         .check =
             [](TempTree& t) {
               EXPECT_EQ(t.Count("big"), 44) << "the removal went on";
               EXPECT_TRUE(t.Exists("later"));
             },
         .says = {"stopped by " + name + "; nothing more was removed",
                  "big: partly removed (1 removed, 44 still there)",
                  "later: not removed"},
         .signal = signal});
  }
  return scenarios;
}

TEST_P(ScenariosTest, LeavesWhatItShould) {
  // Copies one entry out of a table that is gone at the end of this line. The copy keeps the
  // shared slot of a Lock alive until the test body ends.
  const Scenario s = Scenarios()[GetParam()];
  SCOPED_TRACE(s.what);
  s.setUp(tree);
  // A skip or a fatal failure inside setUp leaves only that lambda or its helper, so it has to be
  // looked for here; otherwise the run would start on a half-made tree.
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(Run(s), s.status) << fText;
  for (std::string line : s.says) {
    // Works on a copy of the line and replaces until no "{}" is left, as a line may name the root
    // more than once: "{}/imm: partly removed ... cannot remove {}/imm/s/locked" takes two rounds.
    for (size_t at; (at = line.find("{}")) != std::string::npos;)
      line.replace(at, 2, tree.Root());
    // Looked for anywhere in the text, so an expected line may begin in the middle of a path, as
    // "sel: partly removed" does.
    EXPECT_NE(fText.find(line), std::string::npos) << line << "\n" << fText;
  }
  for (const std::string& line : s.neverSays)
    EXPECT_EQ(fText.find(line), std::string::npos) << line << "\n" << fText;
  // Last, because a check may change modes or release a lock.
  s.check(tree);
}

// The tests take an index and not a Scenario, and each builds its own table from it, so no test
// shares a Lock or other state with another.
std::vector<size_t> AllScenarios() {
  std::vector<size_t> indices(Scenarios().size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return indices;
}

INSTANTIATE_TEST_SUITE_P(Coreutils, ScenariosTest,
                         ::testing::ValuesIn(AllScenarios()));

}  // namespace
