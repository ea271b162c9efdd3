// What the outcome says of an entry that stayed, told from what the
// storage kit's hook handed the run's record: the kit's own causes in
// its words, and a failed call's errno as what it is, even one that
// looks like a cause (ESTALE from a network file system, EXDEV).
#include "Outcome.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

using Cause = RunRecord::Cause;
using Kind = BPrivate::StorageEvent::Kind;

TEST(OutcomeTest, EachCauseIsNamedAsWhatItIs) {
  struct Case {
    Cause cause;
    int error;
    const char* says;
  } cases[] = {
      {Cause::kSystem, ESTALE, "x: not removed: Stale file handle"},
      {Cause::kSystem, EXDEV, "x: not removed: Invalid cross-device link"},
      {Cause::kSystem, EACCES, "x: not removed: Permission denied"},
      {Cause::kReplaced, 0, "x: not removed: changed since it was selected"},
      {Cause::kMountPoint, 0, "x: not removed: a file system is mounted there"},
      {Cause::kStopped, 0, "x: not removed: the removal was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    qdtest::TempTree tree;
    tree.File("x");
    Selection selection;
    std::string error;
    ASSERT_TRUE(selection.Add(tree / "x", &error)) << error;
    RunRecord record;
    record.AlertAnswered({BPrivate::DisplayKind::kTerminal, 2, 1});
    const int folder = ::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    record.Observe({.kind = Kind::kRemoving, .folder = folder, .name = "x"});
    record.Observe({.kind = Kind::kNotRemoved,
                    .folder = folder,
                    .name = "x",
                    .cause = c.cause,
                    .error = c.error});
    ::close(folder);

    Outcome outcome = CheckOutcome(selection, record);
    EXPECT_EQ(outcome.status, 1);
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_EQ(outcome.lines[0], tree / c.says);
  }
}

}  // namespace
