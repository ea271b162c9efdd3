// How the host tells a run's outcome, from made-up entries (a look that
// answers from a table) and the events the kits' hooks would hand the
// run's record; and, against a real folder, each cause named as what it
// is, even an errno that looks like one of the kit's own (ESTALE from a
// network file system, EXDEV).
#include "Outcome.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

namespace {

using Cause = RunRecord::Cause;
using Kind = BPrivate::StorageEvent::Kind;
using Place = EntryLook::Place;

// The file is real because `RunRecord::Failed` stats the entry and files its note under device and
// inode; were "x" gone, it would note nothing. Nothing here removes "x", so the look at the disk
// still finds it. The first two rows keep `kSystem` apart from the kit's own causes: EXDEV must
// not read as a mount point, nor ESTALE as a replaced file. EACCES is also `kSystem` but has a
// reason of its own.
TEST(OutcomeTest, EachCauseIsNamedAsWhatItIs) {
  struct Case {
    Cause cause;
    int error;
    const char* says;
    StayedFor why;
  } cases[] = {
      {Cause::kSystem, ESTALE, "x: not removed: Stale file handle",
       StayedFor::kError},
      {Cause::kSystem, EXDEV, "x: not removed: Invalid cross-device link",
       StayedFor::kError},
      {Cause::kSystem, EACCES, "x: not removed: Permission denied",
       StayedFor::kNotAllowed},
      {Cause::kReplaced, 0, "x: not removed: changed since it was selected",
       StayedFor::kReplaced},
      {Cause::kMountPoint, 0, "x: not removed: a file system is mounted there",
       StayedFor::kMountPoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    qdtest::TempTree tree;
    tree.File("x");
    Selection selection;
    std::string error;
    ASSERT_TRUE(selection.Add(tree / "x", &error)) << error;
    RunRecord record;
    // Two buttons and answer 1, the last button, make the record hold a confirmed question.
    record.AlertAnswered({BPrivate::DisplayKind::kTerminal, 2, 1});
    // The descriptor has to stay open until both events are observed, since the record stats "x"
    // through it.
    const int folder = ::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // `Follow` was not called, so this only adds to the count of tries: no followed name matches
    // "x".
    record.Observe({.kind = Kind::kRemoving, .folder = folder, .name = "x"});
    record.Observe({.kind = Kind::kNotRemoved,
                    .folder = folder,
                    .name = "x",
                    .cause = c.cause,
                    .error = c.error});
    ::close(folder);

    Outcome outcome = CheckOutcome(selection.Entries(), record, DiskLook());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.ending, Ending::kStayed);
    ASSERT_EQ(outcome.lines.size(), 1u);
    // The table's text begins with the leaf name, so joining it to the root gives the full path
    // and the reason in one string.
    EXPECT_EQ(outcome.lines[0], tree / c.says);
    ASSERT_EQ(outcome.stayed.size(), 1u);
    EXPECT_EQ(outcome.stayed[0].why, c.why);
  }
}

// Answers from a table by leaf name; a name not in it is gone.
class TableLook final : public EntryLook {
 public:
  std::map<std::string, Place> places;
  std::map<std::string, Count> counts;
  Seen Look(const entry_ref& ref) const override {
    auto found = places.find(ref.name);
    if (found == places.end()) return {Place::kGone};
    // The made-up inode comes from the first letter: "a" is 1097 and "b" 1098. Names that begin
    // alike would share one, and with it any note kept by inode.
    return {found->second, 1, static_cast<ino_t>(1000 + ref.name[0]), true};
  }
  Count CountAt(const entry_ref& ref) const override {
    auto found = counts.find(ref.name);
    // An entry without a count stands for itself alone, which is why "b" reads "not removed" with
    // no numbers.
    return found != counts.end() ? found->second : Count{1, true};
  }
};

std::vector<Selection::Selected> Selected(
    std::initializer_list<const char*> names) {
  std::vector<Selection::Selected> selected;
  for (const char* name : names) {
    entry_ref ref(1, 2, name);
    ref.set_directory_path("/home/u");
    selected.push_back({std::string("/home/u/") + name, ref});
  }
  return selected;
}

// Each row selects "a" and "b"; a name left out of `places` is gone. A stop outranks an empty
// remainder: with both gone, SIGINT still ends in `kStopped`. The status of a stopped run is 128
// plus the signal, so SIGINT (2) gives 130 and SIGTERM (15) gives 143.
TEST(OutcomeTest, RulesOfTheEnding) {
  struct Case {
    const char* what;
    int answer;              // the question's: 1 Remove, 0 Cancel, -1 none
    BPrivate::DisplayKind display;
    std::map<std::string, Place> places;  // what is still there
    int64 removedInside;     // entries removed in the first one's walk
    int stopSignal;
    Ending ending;
    int status;
    std::vector<std::string> lines;
    // Such a row still passes SIGINT, so the status stays 130 and only the first line's wording
    // changes.
    bool fromWindow = false;  // Escape or the close in the progress window
  } cases[] = {
      {"everything went", 1, BPrivate::DisplayKind::kX11, {}, 3, 0,
       Ending::kAllGone, 0, {}},
      {"declined", 0, BPrivate::DisplayKind::kX11,
       {{"a", Place::kThere}, {"b", Place::kThere}}, 0, 0,
       Ending::kNotConfirmed, 1, {"not confirmed; nothing was removed"}},
      {"nobody to ask", -1, BPrivate::DisplayKind::kNone,
       {{"a", Place::kThere}}, 0, 0, Ending::kNotConfirmed, 1,
       {"nobody could answer the question (no display to ask on); nothing "
        "was removed"}},
      {"a folder partly removed, one that cannot be told", 1,
       BPrivate::DisplayKind::kTerminal,
       {{"a", Place::kThere}, {"b", Place::kUnknown}}, 2, 0, Ending::kStayed,
       1,
       {"/home/u/a: partly removed (2 removed, 5 still there)",
        "/home/u/b: cannot tell whether it is gone"}},
      {"stopped too late to keep anything", 1, BPrivate::DisplayKind::kX11,
       {}, 9, SIGINT, Ending::kStopped, 130,
       {"stopped by SIGINT; nothing more was removed"}},
      {"stopped part way", 1, BPrivate::DisplayKind::kTerminal,
       {{"a", Place::kThere}, {"b", Place::kThere}}, 1, SIGTERM,
       Ending::kStopped, 143,
       {"stopped by SIGTERM; nothing more was removed",
        "/home/u/a: partly removed (1 removed, 5 still there)",
        "/home/u/b: not removed"}},
      {"stopped from the progress window, which sends no signal", 1,
       BPrivate::DisplayKind::kX11, {{"a", Place::kThere}}, 1, SIGINT,
       Ending::kStopped, 130,
       {"stopped from the progress window; nothing more was removed",
        "/home/u/a: partly removed (1 removed, 5 still there)"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto selected = Selected({"a", "b"});
    RunRecord record;
    // Comes before any event: `Boundary` looks up the followed names without taking the lock, so
    // they must not change once events arrive.
    record.Follow({selected[0].ref, selected[1].ref});
    // Answer 1 of two buttons confirms and 0 declines. With no display the answer is not looked
    // at, so -1 is never compared.
    record.AlertAnswered({c.display, 2, c.answer});
    for (int64 i = 0; i < c.removedInside; ++i) {
      // "inner" matches no followed name, so `Boundary` returns before it needs the folder, which
      // is not set here. The walk stays in the first entry, and what goes is counted as inside
      // "a".
      record.Observe({.kind = Kind::kRemoving, .name = "inner"});
      record.Observe({.kind = Kind::kRemoved, .name = "inner"});
    }
    TableLook look;
    look.places = c.places;
    look.counts["a"] = {5, true};
    const Outcome outcome = CheckOutcome(selected, record, look, c.stopSignal,
                                         c.fromWindow);
    EXPECT_EQ(outcome.ending, c.ending);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.lines, c.lines);
    EXPECT_EQ(outcome.went, c.removedInside);
    // An entry that cannot be told (`kUnknown`) is in `places` too, so it is not counted as gone.
    EXPECT_EQ(outcome.gone, 2 - c.places.size());
  }
}

}  // namespace
