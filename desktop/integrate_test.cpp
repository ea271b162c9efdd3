// `quelldrop --integrate [--remove]` on a user's folders: it adds and
// takes out its own hooks only, is idempotent, and leaves a file it
// cannot read as Thunar's actions exactly as it was.
#include "ChildProcess.h"
#include "Immutable.h"
#include "InstalledBuild.h"
#include "TempTree.h"
#include "ThunarActions.h"
#include "UserFile.h"
#include "XmlOutline.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using qdtest::ChildResult;
using qdtest::InstallBuild;
using qdtest::RemoveTree;
using qdtest::RunChild;
using qdtest::TempTree;

// Each test works on a freshly installed build in its own temporary tree, lays out the user's or
// system's files there, and runs the installed program as a child process whose home and XDG
// folders point into that tree. It then judges the run from outside, by exit status, by fragments
// of stderr and by the files left behind. File contents are compared as whole strings to show that
// bytes were kept, while ActionIds parses the same file to show which actions it holds and in what
// order. Folders and input files must be in place before the program is run.
constexpr char kScript[] = "data/nautilus/scripts/Remove Now (Quelldrop)";
constexpr char kUca[] = "config/Thunar/uca.xml";

// A user's own uca.xml: other actions, a comment, CDATA, odd spacing.
constexpr char kUsersActions[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- mine -->\n"
    "<actions>\n"
    "  <action>\n"
    "    <icon>utilities-terminal</icon>\n"
    "    <name>Open &quot;Terminal&quot; Here</name>\n"
    "    <unique-id>1300000000000000-1</unique-id>\n"
    "    <command><![CDATA[exo-open --working-directory %f]]></command>\n"
    "    <patterns>*</patterns><directories/>\n"
    "  </action>\n"
    "  <action><unique-id>1300000000000000-2</unique-id><name>Two</name>"
    "<command>two %F</command></action>\n"
    "</actions>\n";

// GoogleTest builds a new fixture object for each test, so the tree, the installed build and the
// user's files are not shared between tests, and no test may count on what another left.
class IntegrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string log;
    // A fatal failure in SetUp keeps the test body from running, so a failed install shows its log
    // instead of a string of misleading failures.
    ASSERT_TRUE(InstallBuild(tree.Path("prefix"), &log)) << log;
    for (const char* folder : {"config", "data", "home", "sysconfig"})
      tree.Folder(folder);
  }
  // The arguments are taken by value so the program's path can be put in front: {"--integrate"} is
  // run as {".../quelldrop", "--integrate"}.
  ChildResult Quelldrop(std::vector<std::string> args) {
    args.insert(args.begin(), tree.Path("prefix/" QD_BINDIR "/quelldrop"));
    return RunChild(args, UserEnv());
  }
  // The user's folders, all in the test's tree.
  std::vector<std::string> UserEnv() {
    // These folder names must agree with the first part of kUca and kScript. With XDG_CONFIG_HOME
    // at the tree's "config", Thunar/uca.xml below it is the very file that tree.Read(kUca) sees.
    return {"HOME=" + tree.Path("home"), "XDG_CONFIG_HOME=" + tree.Path("config"),
            "XDG_DATA_HOME=" + tree.Path("data"),
            "XDG_CONFIG_DIRS=" + tree.Path("sysconfig")};
  }
  // The assertion returns from this helper alone; a caller goes on after a failure, though the
  // test is marked as failed.
  void MakeFolders(const std::string& relative) {
    ASSERT_EQ(RunChild({"/bin/mkdir", "-p", tree.Path(relative)}).status, 0);
  }
  // The unique-ids of the actions in the user's uca.xml, in order.
  std::vector<std::string> ActionIds() {
    // This function returns a value, so it cannot use ASSERT_TRUE; a file that does not parse
    // fails the test and the loop goes on with whatever root holds. An action without a unique-id
    // adds nothing, so the list can be shorter than the number of actions.
    XmlElement root;
    std::string error;
    EXPECT_TRUE(ParseXml(tree.Read(kUca), &root, &error)) << error;
    std::vector<std::string> ids;
    for (const XmlElement& action : root.children)
      if (const XmlElement* id = action.Child("unique-id")) ids.push_back(id->text);
    return ids;
  }
  TempTree tree;
};

TEST_F(IntegrateTest, AddsOnceAndRemovesBackToTheUsersOwnBytes) {
  MakeFolders("config/Thunar");
  MakeFolders("data/nautilus/scripts");
  tree.File(kUca, kUsersActions);
  tree.File("data/nautilus/scripts/mine", "#!/bin/sh\necho mine\n");
  chmod(tree.Path("data/nautilus/scripts/mine").c_str(), 0700);

  // The first run must add to both file managers. Its results are kept in withOurs and script,
  // which the second run is measured against.
  ChildResult first = Quelldrop({"--integrate"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ActionIds(), (std::vector<std::string>{
                             "1300000000000000-1", "1300000000000000-2",
                             kThunarUniqueId}));
  std::string withOurs = tree.Read(kUca);
  // Everything of the user's is still there byte for byte, in front.
  std::string users = kUsersActions;
  // The last closing tag is where the user's part ends, so the comparison covers all bytes before
  // it. New text may come after that point but not earlier.
  EXPECT_EQ(withOurs.compare(0, users.rfind("</actions>"), users, 0,
                             users.rfind("</actions>")), 0) << withOurs;
  std::string script = tree.Read(kScript);
  struct stat st;
  ASSERT_EQ(stat(tree.Path(kScript).c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // A second add must leave both files identical to the first result; a duplicated action or a
  // reformatted file would show here.
  ChildResult again = Quelldrop({"--integrate"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(tree.Read(kUca), withOurs);
  EXPECT_EQ(tree.Read(kScript), script);

  // The first round takes the hooks out. The second finds none and must still succeed, with the
  // user's bytes unchanged.
  for (int round = 0; round < 2; round++) {
    ChildResult removed = Quelldrop({"--integrate", "--remove"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(tree.Read(kUca), kUsersActions);
    EXPECT_FALSE(tree.Exists(kScript));
  }
  EXPECT_EQ(tree.Read("data/nautilus/scripts/mine"), "#!/bin/sh\necho mine\n");
  ASSERT_EQ(stat(tree.Path("data/nautilus/scripts/mine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(IntegrateTest, AFileItCannotReadIsKeptWhole) {
  MakeFolders("config/Thunar");
  struct Case {
    std::string content;
    std::string says;
  } cases[] = {
      {"<actions><action></actions>", "closes <action>"},
      {"<actions>\n<action><name>a & b</name></action>\n</actions>\n", "reference"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE actions [<!ENTITY x \"y\">\n"
       "<actions/>\n", "document type"},
      {"<!DOCTYPE actions []>\n<actions><action><name>&x;</name></action>"
       "</actions>\n", "unknown entity &x;"},
      {"<menu><action/></menu>\n", "not <actions>"},
      {"<actions/><actions/>", "after the root"},
      {"", "no root element"},
      {std::string("<actions>\0</actions>", 20), "control character"},
      // Once read as well formed, and the first written back as the
      // ill-formed UTF-8 ED A0 80.
      {"<actions><action><name>&#xD800;</name></action></actions>", "character reference"},
      {"<actions><action><name>&#1;</name></action></actions>", "character reference"},
      {"<actions><action id='1' id='2'/></actions>", "given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.content));
    tree.File(kUca, c.content);
    ChildResult r = Quelldrop({"--integrate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("uca.xml: cannot be read as Thunar's actions"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(tree.Read(kUca), c.content);
    // The other file manager's step is done all the same.
    EXPECT_TRUE(tree.Exists(kScript));
  }
  ChildResult removing = Quelldrop({"--integrate", "--remove"});
  EXPECT_EQ(removing.status, 1);
  EXPECT_EQ(tree.Read(kUca), cases[std::size(cases) - 1].content);
}

TEST_F(IntegrateTest, AScriptOfTheSameNameThatIsNotOursStays) {
  MakeFolders("data/nautilus/scripts");
  tree.File(kScript, "#!/bin/sh\necho the user's own\n");
  // The vector type is spelled out for each element because a range-for cannot deduce a type from
  // nested braces.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--integrate"},
        std::vector<std::string>{"--integrate", "--remove"}}) {
    ChildResult r = Quelldrop(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not one of ours; left as it is"), std::string::npos)
        << r.err;
    EXPECT_EQ(tree.Read(kScript), "#!/bin/sh\necho the user's own\n");
  }
}

TEST_F(IntegrateTest, ANewActionsFileStartsFromTheSystemDefaults) {
  MakeFolders("sysconfig/Thunar");
  tree.File("sysconfig/Thunar/uca.xml", kUsersActions);
  // No config/Thunar exists yet, so this run has to make the folder as well as the file.
  ChildResult r = Quelldrop({"--integrate"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ActionIds(), (std::vector<std::string>{
                             "1300000000000000-1", "1300000000000000-2",
                             kThunarUniqueId}));
  EXPECT_EQ(tree.Read("sysconfig/Thunar/uca.xml"), kUsersActions);

  // Without defaults, a list of ours alone; removing leaves an empty list.
  RemoveTree(tree.Path("config/Thunar"));
  // Both copies have to go: a user's file left over would be edited in place, and defaults left
  // over would be copied in again.
  RemoveTree(tree.Path("sysconfig/Thunar"));
  EXPECT_EQ(Quelldrop({"--integrate"}).status, 0);
  EXPECT_EQ(ActionIds(), std::vector<std::string>{kThunarUniqueId});
  EXPECT_EQ(Quelldrop({"--integrate", "--remove"}).status, 0);
  // ActionIds also requires the file to parse, so an empty list here means a valid file without
  // actions, not a deleted one.
  EXPECT_EQ(ActionIds(), std::vector<std::string>{});

  // A default it cannot read is never replaced by less: no file is made.
  RemoveTree(tree.Path("config/Thunar"));
  MakeFolders("sysconfig/Thunar");
  tree.File("sysconfig/Thunar/uca.xml", "<actions><action></actions>\n");
  ChildResult unreadable = Quelldrop({"--integrate"});
  EXPECT_EQ(unreadable.status, 1);
  // The message must name the system's file, since that is the one the user has to look at.
  EXPECT_NE(unreadable.err.find("sysconfig/Thunar/uca.xml: cannot be read as "
                                "Thunar's actions"), std::string::npos)
      << unreadable.err;
  EXPECT_NE(unreadable.err.find("uca.xml was not made"), std::string::npos)
      << unreadable.err;
  EXPECT_FALSE(tree.Exists(kUca));
}

// A document type declaration and the entities it declares are the
// user's bytes like any other: kept as they are, never expanded.
TEST_F(IntegrateTest, ADocumentTypeAndItsEntitiesStayAsWritten) {
  MakeFolders("config/Thunar");
  const std::string mine =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE actions [\n"
      "  <!ELEMENT actions (action)+>\n"
      "  <!ENTITY term \"exo-open --launch TerminalEmulator\">\n"
      "  <!ATTLIST name xml:lang CDATA #IMPLIED>\n"
      "]>\n"
      "<actions>\n"
      "  <action>\n"
      "    <name xml:lang=\"de\">Terminal hier</name>\n"
      "    <unique-id>1300000000000000-1</unique-id>\n"
      "    <command>&term; %f</command>\n"
      "  </action>\n"
      "</actions>\n";
  tree.File(kUca, mine);
  ChildResult added = Quelldrop({"--integrate"});
  ASSERT_EQ(added.status, 0) << added.err;
  std::string withOurs = tree.Read(kUca);
  size_t end = mine.rfind("</actions>");
  EXPECT_EQ(withOurs.compare(0, end, mine, 0, end), 0) << withOurs;
  // The file must still parse with the entity reference in it. Here &term; is declared in the
  // document type, unlike &x; in the unreadable cases.
  EXPECT_EQ(ActionIds(), (std::vector<std::string>{"1300000000000000-1",
                                                   kThunarUniqueId}));
  ChildResult removed = Quelldrop({"--integrate", "--remove"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(tree.Read(kUca), mine);
}

// The default actions a new user sees in Thunar, from the system's own
// thunar-data: adding ours keeps every one of them, byte for byte, and
// taking ours out leaves exactly that default.
TEST_F(IntegrateTest, TheSystemsDefaultActionsStayInThunarsMenu) {
  std::string system;
  {
    // The installed file is just read; the program is given a copy in the tree. On a machine
    // without it, GTEST_SKIP returns from the test, so the result is a skip and not a failure.
    UserFile installed{"/etc/xdg/Thunar/uca.xml"};
    std::string error;
    if (!installed.Exists() || !installed.Read(&system, &error))
      GTEST_SKIP() << "no /etc/xdg/Thunar/uca.xml: thunar-data is missing";
  }
  MakeFolders("sysconfig/Thunar");
  tree.File("sysconfig/Thunar/uca.xml", system);
  ChildResult added = Quelldrop({"--integrate"});
  ASSERT_EQ(added.status, 0) << added.err;
  std::string withOurs = tree.Read(kUca);
  size_t end = system.rfind("</actions>");
  EXPECT_EQ(withOurs.compare(0, end, system, 0, end), 0) << withOurs;
  XmlElement root;
  std::string error;
  ASSERT_TRUE(ParseXml(withOurs, &root, &error)) << error;
  std::vector<std::string> names;
  for (const XmlElement& action : root.children)
    if (const XmlElement* name = action.Child("name")) names.push_back(name->text);
  EXPECT_NE(std::find(names.begin(), names.end(), "Open Terminal Here"),
            names.end()) << withOurs;
  // The name is compared as stored in the XML, with its underscore.
  EXPECT_NE(std::find(names.begin(), names.end(), "Remove _Now (Quelldrop)"),
            names.end()) << withOurs;

  ChildResult removed = Quelldrop({"--integrate", "--remove"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  // The user had no file before the add, so what remains is a copy of the default rather than no
  // file.
  EXPECT_EQ(tree.Read(kUca), system);
}

// Taking the hooks out runs nothing, so it works where no quelldrop can
// be found to run (a tree moved away, a PATH without it); adding them
// still needs one.
TEST_F(IntegrateTest, RemovingNeedsNoProgramToRun) {
  // The hooks are added while the launcher is still there, so that the removal below has something
  // to take out.
  ASSERT_EQ(Quelldrop({"--integrate"}).status, 0);
  ASSERT_TRUE(tree.Exists(kScript));
  ASSERT_EQ(std::remove(tree.Path("prefix/" QD_BINDIR "/quelldrop").c_str()), 0);
  tree.Folder("empty-path");
  // Starts be-tracker directly with the tool's name and add-on, as the launcher is gone. An empty
  // option means adding. PATH leads to an empty folder, so a quelldrop installed on the test
  // machine cannot be found by accident.
  auto host = [&](const std::string& option) {
    std::vector<std::string> args = {
        tree.Path("prefix/" QD_BINDIR "/be-tracker"), "--tool=quelldrop",
        tree.Path("prefix/" QD_ADDON_DIR "/Quelldrop"), "--integrate"};
    if (!option.empty()) args.push_back(option);
    std::vector<std::string> env = UserEnv();
    env.push_back("PATH=" + tree.Path("empty-path"));
    return RunChild(args, env);
  };
  ChildResult removed = host("--remove");
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(tree.Exists(kScript));
  EXPECT_EQ(ActionIds(), std::vector<std::string>{});

  ChildResult adding = host("");
  EXPECT_EQ(adding.status, 1);
  EXPECT_NE(adding.err.find("no quelldrop beside this program or on PATH"),
            std::string::npos) << adding.err;
  // The refused add must not leave a script behind; the removal above had already taken the
  // earlier one away.
  EXPECT_FALSE(tree.Exists(kScript));
}

// A source tree has no installed quelldrop: its ./quelldrop names itself
// with --tool-command, and that is what the hooks run, said on the way;
// a relative name would run whatever the file manager's folder holds.
TEST_F(IntegrateTest, TheCommandASourceTreeNamesIsHookedIn) {
  tree.Folder("empty-path");
  tree.Folder("checkout");
  const std::string checkout = tree.Path("checkout/quelldrop");
  auto host = [&](const std::string& command) {
    std::vector<std::string> env = UserEnv();
    env.push_back("PATH=" + tree.Path("empty-path"));
    return RunChild({tree.Path("prefix/" QD_BINDIR "/be-tracker"), "--tool=quelldrop",
                     "--tool-command=" + command,
                     tree.Path("prefix/" QD_ADDON_DIR "/Quelldrop"), "--integrate"},
                    env);
  };
  ChildResult added = host(checkout);
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_NE(added.out.find("The hooks run " + checkout), std::string::npos) << added.out;
  EXPECT_NE(tree.Read(kScript).find(checkout), std::string::npos) << tree.Read(kScript);
  EXPECT_NE(tree.Read(kUca).find(checkout), std::string::npos);

  ChildResult relative = host("quelldrop");
  EXPECT_EQ(relative.status, 2);
  EXPECT_NE(relative.err.find("not an absolute path"), std::string::npos) << relative.err;
}

// The user's uca.xml kept elsewhere and linked in is changed where it
// lives, the link left a link; one with a second hard link is refused
// with a reason, and neither of its names changes.
TEST_F(IntegrateTest, ALinkedActionsFileChangesWhereItLivesAHardLinkedOneStays) {
  MakeFolders("config/Thunar");
  MakeFolders("dotfiles");
  tree.File("dotfiles/uca.xml", kUsersActions);
  tree.Link(kUca, tree.Path("dotfiles/uca.xml"));
  ChildResult linked = Quelldrop({"--integrate"});
  EXPECT_EQ(linked.status, 0) << linked.err;
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link were intact.
  ASSERT_EQ(lstat(tree.Path(kUca).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ActionIds().back(), kThunarUniqueId);

  ASSERT_EQ(unlink(tree.Path(kUca).c_str()), 0);
  // The first run changed this file through the link, so it is reset before the second name is
  // made.
  tree.File("dotfiles/uca.xml", kUsersActions);
  ASSERT_EQ(link(tree.Path("dotfiles/uca.xml").c_str(), tree.Path(kUca).c_str()), 0);
  ChildResult hardLinked = Quelldrop({"--integrate"});
  EXPECT_EQ(hardLinked.status, 1);
  EXPECT_NE(hardLinked.err.find("uca.xml: refused: "), std::string::npos)
      << hardLinked.err;
  EXPECT_EQ(tree.Read(kUca), kUsersActions);
  ASSERT_EQ(stat(tree.Path(kUca).c_str(), &st), 0);
  // Two links show that both names still share one file, so the content check above holds for
  // both. Writing a new file over one name would have brought the count down to 1.
  EXPECT_EQ(st.st_nlink, 2u);
}

// An immutable folder refuses with EPERM, which the replacement's own
// refusals (links, hard links) also arrive as: the line names the cause
// that holds, and the file stays as it was.
TEST_F(IntegrateTest, AnImmutableFolderIsNamedAsTheCause) {
  MakeFolders("config/Thunar");
  tree.File(kUca, kUsersActions);
  qdtest::Immutable locked(tree.Path("config/Thunar"));
  if (!locked.Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;
  ChildResult r = Quelldrop({"--integrate"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the folder " + tree.Path("config/Thunar") +
                       " may not be changed (it is immutable)"),
            std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("hard links"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Read(kUca), kUsersActions);
}

TEST_F(IntegrateTest, ArgumentsThatDoNotFitAreRefused) {
  tree.File("keep");
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--remove"},
        std::vector<std::string>{"--remove", tree.Path("keep")},
        std::vector<std::string>{"--integrate", tree.Path("keep")}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    ChildResult r = Quelldrop(args);
    // Bad usage ends with 2, apart from the 1 that the other tests expect when a step is refused
    // or fails.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(tree.Exists("keep"));
    EXPECT_FALSE(tree.Exists(kScript));
    // The arguments must be turned down before any work starts: "keep" is still there and neither
    // hook has been made.
    EXPECT_FALSE(tree.Exists(kUca));
  }
}

}  // namespace
