// be-tracker as a program: its arguments, its refusals, and what it hands
// an add-on (through a probe add-on that writes it down).
#include "ChildProcess.h"
#include "FileLimit.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace {

using qdtest::ChildResult;
using qdtest::RunChild;
using qdtest::TempTree;

// Gives each test a scratch tree with its own config and data folders, and runs the program with
// the tree's root as working folder, so a relative argument such as "keep" names a file in the
// tree. The probe add-on writes to probe.out there: the file's absence shows that the add-on was
// not called, and ProbeLines reads its contents back.
class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.Folder("config");
    tree.Folder("data");
  }
  ChildResult Tracker(std::vector<std::string> args,
                      std::vector<std::string> env = {}) {
    // The program's path becomes the first argument, so the tests list only what follows it.
    args.insert(args.begin(), QD_TRACKER_FILE);
    // The test's own changes come last, so they win.
    env.insert(env.begin(), {"XDG_CONFIG_HOME=" + tree.Path("config"),
                             "XDG_DATA_HOME=" + tree.Path("data"),
                             "BE_DISPLAY=none",
                             "QD_PROBE_OUT=" + tree.Path("probe.out")});
    return RunChild(args, env, tree.Root());
  }
  // Returns the values recorded under one key, in file order: for "ref", a line "ref /t/a" gives
  // "/t/a". The space is part of the comparison, so a longer key that begins the same way does not
  // match.
  std::vector<std::string> ProbeLines(const std::string& key) {
    std::vector<std::string> lines;
    std::istringstream in(tree.Read("probe.out"));
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, key.size() + 1, key + " ") == 0)
        lines.push_back(line.substr(key.size() + 1));
    return lines;
  }
  TempTree tree;
};

// True for exactly one line, ended by its newline. The empty check comes first because back()
// needs a character; "a\nb\n" fails with a count of two.
bool OneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' &&
         std::count(text.begin(), text.end(), '\n') == 1;
}

TEST_F(TrackerTest, HelpAndVersionAnswerWithoutCallingTheAddOn) {
  tree.File("keep");
  // The options are tried before the add-on, after it and with no add-on at all. The last case
  // puts an escape byte in the tool name, which has to come out as the visible characters \x1b.
  struct Case {
    std::vector<std::string> args;
    std::string says;  // the start of standard output
  } cases[] = {
      {{"--help"}, "usage: be-tracker [OPTION]... ADD-ON [--] [PATH...]\n"},
      {{"-h", QD_PROBE_FILE, "keep"}, "usage: be-tracker "},
      {{QD_PROBE_FILE, "keep", "--help"}, "usage: be-tracker "},
      {{"--version"}, "be-tracker " QD_VERSION "\n"},
      {{"-V", QD_PROBE_FILE}, "be-tracker " QD_VERSION "\n"},
      {{"--tool=rmtool", "--help"}, "usage: rmtool [OPTION]... [--] PATH...\n"},
      {{"--tool=rmtool", "--version"}, "rmtool " QD_VERSION "\n"},
      {{"--tool=rm\x1b[2J", "--version"}, "rm\\x1b[2J " QD_VERSION "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ChildResult r = Tracker(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(tree.Exists("probe.out")) << "the add-on was called";
  }
  // The tool's help names what a script needs: the display and statuses.
  std::string tool = Tracker({"--tool=rmtool", "-h"}).out;
  for (const char* word : {"BE_DISPLAY", "Exit status", "  0 ", "  1 ", "  2 "})
    EXPECT_NE(tool.find(word), std::string::npos) << word << " in\n" << tool;
  // A user of the tool never types the host's own option, so its help must not mention it.
  EXPECT_EQ(tool.find("--tool"), std::string::npos) << "a host-only option";
}

// Files named like options are present; which of them an argument vector
// selects, and which vectors are refused before anything is called.
TEST_F(TrackerTest, ArgumentVectorsAgainstWhatIsSelected) {
  // With these files present, a mistaken reading of "-rf" or "--" as a path would find a real
  // entry and be handed on, instead of failing by luck as a missing file.
  for (const char* name : {"--", "-rf", "-x", "keep"}) tree.File(name);
  std::string root = tree.Root();
  // The accepted vectors show the two ways to select a name that starts with a dash: after "--",
  // or written as "./-rf". Only the first "--" is a separator; a second one is an ordinary name.
  struct Case {
    std::vector<std::string> args;  // after the program
    std::vector<std::string> selected;  // leaf names; empty with status 2
    int status;
    std::string says;  // in the error line
  } cases[] = {
      {{QD_PROBE_FILE, "--", "keep"}, {"keep"}, 0, ""},
      {{QD_PROBE_FILE, "--", "--", "keep"}, {"--", "keep"}, 0, ""},
      {{"--", QD_PROBE_FILE, "-rf", "-x"}, {"-rf", "-x"}, 0, ""},
      {{QD_PROBE_FILE, "./-rf", "keep"}, {"-rf", "keep"}, 0, ""},
      {{QD_PROBE_FILE, "-rf"}, {}, 2, "be-tracker: -rf: unknown option"},
      {{QD_PROBE_FILE, "keep", "-x"}, {}, 2, "be-tracker: -x: unknown option"},
      {{QD_PROBE_FILE, "--bogus", "keep"}, {}, 2, "--bogus: unknown option"},
      {{"--help=x", QD_PROBE_FILE}, {}, 2, "--help=x: unknown option"},
      {{"--tool"}, {}, 2, "--tool: the option needs a value"},
      {{"--tool=a/b", QD_PROBE_FILE, "keep"}, {}, 2, "not a command name"},
      {{"--tool=t", "--tool=u", QD_PROBE_FILE, "keep"}, {}, 2,
       "t: --tool=u: given twice"},
      {{"--tool=t", QD_PROBE_FILE}, {}, 2, "t: no PATH given"},
      {{"--tool=t\x1b[2J", QD_PROBE_FILE}, {}, 2, "t\\x1b[2J: no PATH given"},
      {{"--tool=t", QD_PROBE_FILE, "-rf"}, {}, 2, "t: -rf: unknown option"},
      {{QD_PROBE_FILE, "-"}, {}, 2, "be-tracker: -: no such file or folder"},
      {{QD_PROBE_FILE, "-\x1b[2J"}, {}, 2, "-\\x1b[2J: unknown option"},
      {{}, {}, 2, "be-tracker: no ADD-ON given"},
  };
  // GNU getopt stops looking for options at the first plain argument when POSIXLY_CORRECT is set.
  // Here "keep" followed by "-x" must be refused either way, so the whole table runs under both
  // settings.
  for (bool posixlyCorrect : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.args) +
                   (posixlyCorrect ? " POSIXLY_CORRECT" : ""));
      // A record left by the previous case would look like a call made by this one.
      unlink(tree.Path("probe.out").c_str());
      // An entry with no "=" takes the variable out of the child's environment, so the false round
      // does not depend on how the tests were started.
      ChildResult r = Tracker(c.args, {posixlyCorrect ? "POSIXLY_CORRECT=1"
                                                      : "POSIXLY_CORRECT"});
      EXPECT_EQ(r.status, c.status) << r.err;
      if (c.status == 2) {
        EXPECT_TRUE(OneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(tree.Exists("probe.out")) << "the add-on was called";
        continue;
      }
      std::vector<std::string> expected;
      // The add-on receives absolute paths, with "./" removed: "./-rf" arrives as the root, a
      // slash and "-rf".
      for (const std::string& leaf : c.selected) expected.push_back(root + "/" + leaf);
      EXPECT_EQ(ProbeLines("ref"), expected);
    }
  }
  for (const char* name : {"--", "-rf", "-x", "keep"})
    EXPECT_TRUE(tree.Exists(name)) << name;
}

// A tool's name comes from outside: where it cannot be found to integrate,
// it is named escaped, and nothing is written.
TEST_F(TrackerTest, IntegratingAToolNotOnPathNamesItEscaped) {
  // The PATH points nowhere and the name holds an escape byte, so the lookup fails and the error
  // has to print the name.
  ChildResult r = Tracker({"--tool=q\x1b[2J", QD_PROBE_FILE, "--integrate"},
                          {"PATH=/nonexistent", "HOME=" + tree.Path("home")});
  EXPECT_EQ(r.status, 1) << r.err;
  // The raw byte must not reach the terminal; the next check looks for its visible form.
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no q\\x1b[2J beside this program"), std::string::npos)
      << r.err;
  EXPECT_FALSE(tree.Exists("data/nautilus"));
}

TEST_F(TrackerTest, RefusesBadPathsBeforeTheAddOnIsCalled) {
  tree.File("keep");
  tree.Folder("F");
  tree.File("F/inside");
  tree.Link("lnF", "F");
  // Covers missing and empty paths, forms ending in "." or "..", the root folder, and a trailing
  // slash on a file or on a link to a folder. The newline in the last path must be shown as \n, or
  // the error would no longer be one line.
  struct Case {
    std::string path;
    std::string shown;  // how the error names it
  } cases[] = {
      {"missing", "missing"},     {"", ""},
      {".", "."},                 {"..", ".."},
      {"F/..", "F/.."},           {"./.", "./."},
      {"F/.", "F/."},             {"F/../", "F/../"},
      {"/", "/"},                 {"//", "//"},
      {"keep/", "keep/"},         {"lnF/", "lnF/"},
      {"F/inside/x", "F/inside/x"}, {"a\nb", "a\\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // A good path before the bad one is not touched either.
    ChildResult r = Tracker({QD_PROBE_FILE, "keep", c.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    // The path is repeated as it was typed, not resolved. For the empty path the line therefore
    // starts with "be-tracker: : ".
    EXPECT_EQ(r.err.rfind("be-tracker: " + c.shown + ": ", 0), 0u) << r.err;
    EXPECT_FALSE(tree.Exists("probe.out")) << "the add-on was called";
  }
  // Two entries: the folder itself and the file inside it.
  EXPECT_EQ(tree.Count("F"), 2);
  EXPECT_TRUE(tree.Exists("keep"));
}

TEST_F(TrackerTest, RefusesAnUnusableAddOn) {
  tree.File("keep");
  tree.File("text-add-on", "not a shared object\n");
  // One case for each way to fail: an unknown name, a path with no file, a file that is no shared
  // object, and a library that loads but lacks the entry point.
  struct Case {
    std::string addOn;
    std::string says;
  } cases[] = {
      {"NoSuchAddOn", "no such add-on"},
      {tree.Path("missing/Quelldrop"), "no such add-on file"},
      {tree.Path("text-add-on"), "cannot load the add-on"},
      {QD_NO_ENTRY_FILE, "has no process_refs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addOn);
    // A valid path goes along, so the refusal can only be about the add-on.
    ChildResult r = Tracker({c.addOn, "keep"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_TRUE(tree.Exists("keep"));
}

TEST_F(TrackerTest, HandsTheAddOnTheSelectionInOrderOnABigStack) {
  tree.File("b");
  tree.File("a");
  tree.Folder("F");
  // Links have to be handed over as themselves, not as their targets, and one whose target does
  // not exist is still a valid selection.
  tree.Link("lnF", "F");
  tree.Link("dangling", "nowhere");
  std::string root = tree.Root();
  // The add-on by name, from the user's add-on folder.
  ASSERT_EQ(RunChild({"/bin/mkdir", "-p", tree.Path("data/be/add-ons/Tracker")})
                .status, 0);
  ASSERT_EQ(RunChild({"/bin/cp", QD_PROBE_FILE,
                      tree.Path("data/be/add-ons/Tracker/Probe")}).status, 0);

  // Under a low limit, so that the host's raising it shows.
  qdtest::FileLimit low(256);
  ASSERT_TRUE(low.Ok());
  // The same expectations hold for the add-on given as a file and as the name installed above.
  for (const std::string& addOn : {std::string(QD_PROBE_FILE), std::string("Probe")}) {
    SCOPED_TRACE(addOn);
    unlink(tree.Path("probe.out").c_str());
    // Seven paths give five refs: the absolute "a" and "./b" repeat entries already selected, and
    // the first mention sets the order. The slash after "F" is dropped, since F is a real folder.
    ChildResult r = Tracker(
        {addOn, "b", "a", "F/", "lnF", "dangling", root + "/a", "./b"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ProbeLines("ref"),
              (std::vector<std::string>{root + "/b", root + "/a",
                                        root + "/F", root + "/lnF",
                                        root + "/dangling"}));
    EXPECT_EQ(ProbeLines("what"), std::vector<std::string>{"52524356"});
    EXPECT_EQ(ProbeLines("dir"), std::vector<std::string>{root});
    EXPECT_EQ(ProbeLines("reserved"), std::vector<std::string>{"null"});
    // Stops the test here if the line is missing, because the next check indexes the first
    // element.
    ASSERT_EQ(ProbeLines("stack").size(), 1u);
    // A few hundred bytes for each folder level the descriptors allow.
    EXPECT_GE(std::stoull(ProbeLines("stack")[0]), low.Hard() * 608);
    EXPECT_EQ(ProbeLines("nofile"), std::vector<std::string>{"raised"});
    EXPECT_EQ(ProbeLines("thread"), std::vector<std::string>{"layer"});
  }

  // No PATH: an empty selection.
  unlink(tree.Path("probe.out").c_str());
  EXPECT_EQ(Tracker({"Probe"}).status, 0);
  EXPECT_TRUE(ProbeLines("ref").empty());
  // This line shows that the add-on did run, so the empty list of refs above is not just a missing
  // record.
  EXPECT_EQ(ProbeLines("reserved"), std::vector<std::string>{"null"});
}

TEST_F(TrackerTest, RealAddOnWithNoOneToAnswerRemovesNothing) {
  // The none display answers every alert with no button.
  tree.File("keep");
  // Without a tool name an unanswered alert still ends with status 0; the tool runs in the next
  // test expect 1.
  ChildResult r = Tracker({QD_ADDON_FILE, "keep"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tree.Exists("keep"));
  EXPECT_TRUE(tree.Exists("config/Kelvora.Quelldrop")) << "first-run rule";
  ChildResult empty = Tracker({QD_ADDON_FILE});
  EXPECT_EQ(empty.status, 0) << empty.err;
}

// With nobody to answer (no display, or a named one that cannot be
// opened), one line says that nothing was removed and why (after the
// display's own line for a named one), the run ends with status 1, and
// the first-run notice is not used up: no settings file is made.
TEST_F(TrackerTest, ToolWithNobodyToAnswerSaysSoOnceAndEndsWithOne) {
  constexpr char kLine[] =
      "qd: nobody could answer the question (no display to ask on); "
      "nothing was removed\n";
  struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* firstLine;  // before it
  } cases[] = {
      {"none", {"BE_DISPLAY=none"}, ""},
      {"x11 that cannot be opened", {"BE_DISPLAY=x11", "DISPLAY=:999"},
       "qd: cannot open the x11 display: "},
      // Run in a session of its own: no controlling terminal.
      {"none chosen: no X server, no terminal", {"BE_DISPLAY", "DISPLAY"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.File("keep");
    unlink(tree.Path("config/Kelvora.Quelldrop").c_str());
    std::vector<std::string> args{"--tool=qd", QD_ADDON_FILE, "keep"};
    if (c.env.front() == "BE_DISPLAY")
      args.insert(args.begin(), {"/usr/bin/setsid", "--wait", QD_TRACKER_FILE});
    for (int run = 0; run < 2; ++run) {
      ChildResult r = c.env.front() == "BE_DISPLAY"
                          ? RunChild(args, [&] {
                              std::vector<std::string> env{
                                  "XDG_CONFIG_HOME=" + tree.Path("config")};
                              env.insert(env.end(), c.env.begin(), c.env.end());
                              return env;
                            }(), tree.Root())
                          : Tracker(args, c.env);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind(c.firstLine, 0), 0u) << r.err;
      const size_t newline = r.err.find('\n');
      const std::string rest =
          *c.firstLine == '\0' ? r.err : r.err.substr(newline + 1);
      EXPECT_EQ(rest, kLine) << r.err;
      EXPECT_FALSE(tree.Exists("config/Kelvora.Quelldrop"))
          << "the notice went unseen, so it is not used up";
      EXPECT_TRUE(tree.Exists("keep"));
    }
  }
}

// An account with no ~/.config yet: the folder is made (0700) and the
// notice shows; a home that cannot take it runs without one. The bare
// host calls the add-on whatever the display (the removal command does
// not when nobody can answer).
TEST_F(TrackerTest, FreshAccountGetsItsSettingsFolderAndNotice) {
  tree.Folder("home");
  tree.File("keep");
  ChildResult r = Tracker({QD_ADDON_FILE, "keep"},
                          {"XDG_CONFIG_HOME", "HOME=" + tree.Path("home")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("first time you run"), std::string::npos) << r.err;
  struct stat st;
  ASSERT_EQ(stat(tree.Path("home/.config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(tree.Exists("home/.config/Kelvora.Quelldrop"));

  tree.File("plain");  // a home that is a file: no folder can be made
  ChildResult none = Tracker({QD_ADDON_FILE, "keep"},
                             {"XDG_CONFIG_HOME", "HOME=" + tree.Path("plain")});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err.find("first time you run"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("remove keep?"), std::string::npos) << none.err;
  EXPECT_TRUE(tree.Exists("keep"));
}

}  // namespace
