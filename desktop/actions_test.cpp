// The installed application entry and file-manager actions, run on
// selections with hostile names: the entry through the real launcher
// (gio launch), the actions by expanding their command line as the
// freedesktop Desktop Entry rules do. Exactly the selected entries go.
#include "ChildProcess.h"
#include "InstalledBuild.h"
#include "PtySession.h"
#include "TempTree.h"
#include "XmlOutline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using qdtest::ChildResult;
using qdtest::InstallBuild;
using qdtest::PtySession;
using qdtest::RunChild;
using qdtest::TempTree;

// The value of `key` in `[group]` of a desktop-format file, with the
// string escapes (\s \n \t \r \\) undone.
std::string DesktopValue(const std::string& file, const std::string& group,
                         const std::string& key) {
  std::ifstream in(file);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      current = line.substr(1, line.find(']') - 1);
      continue;
    }
    if (current != group || line.compare(0, key.size() + 1, key + "=") != 0)
      continue;
    std::string raw = line.substr(key.size() + 1), value;
    for (size_t i = 0; i < raw.size(); i++) {
      if (raw[i] != '\\' || i + 1 == raw.size()) {
        value += raw[i];
        continue;
      }
      char c = raw[++i];
      value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t'
             : c == 'r' ? '\r' : c;
    }
    return value;
  }
  return std::string();
}

// An Exec line as a launcher turns it into an argument vector: arguments
// split at spaces, double-quoted ones with \" \` \$ \\ escapes, %F
// replaced by the files, one argument each, %% by %. Any other field code
// fails the test: these commands take file names only.
std::vector<std::string> ExpandExec(const std::string& exec,
                                    const std::vector<std::string>& files) {
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < exec.size(); i++) {
    char c = exec[i];
    if (quoted) {
      if (c == '"') quoted = false;
      else if (c == '\\' && i + 1 < exec.size()) arg += exec[++i];
      else arg += c;
    } else if (c == ' ') {
      if (inArg) args.push_back(arg);
      arg.clear();
      inArg = false;
    } else if (c == '"') {
      quoted = inArg = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      char code = exec[++i];
      if (code == '%') {
        arg += '%';
        inArg = true;
      } else if (code == 'F' && !inArg && (i + 1 == exec.size() ||
                                           exec[i + 1] == ' ')) {
        args.insert(args.end(), files.begin(), files.end());
      } else {
        ADD_FAILURE() << "unexpected field code %" << code << " in " << exec;
      }
    } else {
      arg += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(arg);
  return args;
}

// Names that break a command line built carelessly: spaces, quotes, shell
// syntax, a leading dash, a line feed, bytes that are not UTF-8.
const std::vector<std::string> kHostile = {
    "two words", "it's \"quoted\"", "-rf", "--help", "new\nline",
    "bad\xff\xfe" "bytes", "$HOME `id` *"};
// Entries beside them that a split or a glob would reach.
const std::vector<std::string> kBystanders = {
    "two", "words", "it's", "rf", "new", "line", "bytes", "id", "keep"};

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string log;
    ASSERT_TRUE(InstallBuild(tree.Path("prefix"), &log)) << log;
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");  // not the first run
    tree.Folder("data");
    tree.Folder("home");
    tree.Folder("sel");
    MakeSelection();
  }
  // Every hostile name and every bystander in sel/, and a folder.
  void MakeSelection() {
    for (const std::string& name : kHostile) tree.File("sel/" + name);
    for (const std::string& name : kBystanders) tree.File("sel/" + name);
    if (!tree.Exists("sel/dir with -x")) tree.Folder("sel/dir with -x");
    tree.File("sel/dir with -x/inside");
  }
  std::vector<std::string> Env() {
    return {"HOME=" + tree.Path("home"),
            "XDG_CONFIG_HOME=" + tree.Path("config"),
            "XDG_DATA_HOME=" + tree.Path("data"),
            "XDG_CONFIG_DIRS=" + tree.Path("sysconfig"),
            "PATH=" + tree.Path("prefix/" QD_BINDIR) + ":/usr/bin:/bin",
            "BE_DISPLAY=terminal", "TERM=xterm", "DISPLAY"};
  }
  std::string Installed(const std::string& relative) {
    return tree.Path("prefix/" + relative);
  }
  // The selection: every hostile name and the folder.
  std::vector<std::string> Selected() {
    std::vector<std::string> paths;
    for (const std::string& name : kHostile) paths.push_back(tree.Path("sel/" + name));
    paths.push_back(tree.Path("sel/dir with -x"));
    return paths;
  }
  // Answers the question with Remove, then waits for every program on the
  // terminal to end (a launcher may leave the tool running on its own).
  void Confirm(PtySession& session) {
    ASSERT_TRUE(session.WaitFor("Are you sure you want to remove the files?"))
        << session.Text();
    session.Send("r");
    ASSERT_TRUE(session.WaitForClose()) << session.Text();
    EXPECT_EQ(session.Wait(), 0) << session.Text();
  }
  void ExpectOnlyBystandersLeft() {
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tree.Path("sel")))
      left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>(kBystanders.begin(), kBystanders.end()));
  }
  TempTree tree;
};

TEST_F(ActionsTest, ApplicationEntryIsValidAndHidden) {
  std::string entry = Installed(QD_DATADIR "/applications/quelldrop.desktop");
  ChildResult valid = RunChild({"/usr/bin/desktop-file-validate", entry});
  if (valid.status == 127) GTEST_SKIP() << "desktop-file-validate is missing";
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_EQ(valid.out + valid.err, "");
  EXPECT_EQ(DesktopValue(entry, "Desktop Entry", "NoDisplay"), "true");
  EXPECT_EQ(DesktopValue(entry, "Desktop Entry", "MimeType"), "")
      << "a removal tool must never become a file type's default opener";
}

TEST_F(ActionsTest, ApplicationEntryThroughGioLaunch) {
  if (access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio is missing";
  std::vector<std::string> argv = {
      QD_WAIT_DESCENDANTS, "/usr/bin/gio", "launch",
      Installed(QD_DATADIR "/applications/quelldrop.desktop")};
  for (const std::string& path : Selected()) argv.push_back(path);
  PtySession session;
  ASSERT_TRUE(session.Start(argv, Env(), tree.Root()));
  Confirm(session);
  ExpectOnlyBystandersLeft();
}

// The conditions the shared action file's readers work out, as they
// work them out. PCManFM-Qt hands an action chosen on a folder's empty
// background that one folder, as if it were selected, so an action it
// offers on a lone folder would offer to remove the folder being looked
// at. Every other selection gets the entry exactly once, and only where
// the entries are local files.
struct Picked {
  int files = 0;
  int folders = 0;
  int Count() const { return files + folders; }
};

std::vector<std::string> DesktopList(const std::string& file,
                                     const std::string& group,
                                     const std::string& key) {
  std::vector<std::string> items;
  std::stringstream in(DesktopValue(file, group, key));
  for (std::string item; std::getline(in, item, ';');)
    if (!item.empty()) items.push_back(item);
  return items;
}

// Whether the types allow the picked entries: all/all takes anything,
// all/allfiles anything but a folder.
bool TypesAllow(const std::vector<std::string>& types, const Picked& picked) {
  for (const std::string& type : types) {
    if (type == "all/all") return true;
    if (type == "all/allfiles" && picked.folders == 0) return true;
  }
  return false;
}

// A file-manager action: offered when one of its profiles matches, by
// its types and its SelectionCount (">N", "<N" or "=N").
bool ActionOffers(const std::string& file, const Picked& picked) {
  for (const std::string& name : DesktopList(file, "Desktop Entry", "Profiles")) {
    std::string group = "X-Action-Profile " + name;
    std::string count = DesktopValue(file, group, "SelectionCount");
    int n = count.size() > 1 ? std::stoi(count.substr(1)) : 0;
    bool counted = count.empty() || (count[0] == '>' && picked.Count() > n) ||
                   (count[0] == '<' && picked.Count() < n) ||
                   (count[0] == '=' && picked.Count() == n);
    if (counted && TypesAllow(DesktopList(file, group, "MimeTypes"), picked))
      return true;
  }
  return false;
}

TEST_F(ActionsTest, NeverOfferedOnALoneFolderAndOnlyOnLocalFiles) {
  std::string action = Installed(QD_DATADIR "/file-manager/actions/quelldrop.desktop");
  struct Case {
    Picked picked;
    bool offered;
  } cases[] = {
      {{1, 0}, true}, {{0, 1}, false}, {{1, 1}, true},
      {{2, 0}, true}, {{0, 2}, true},  {{40, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picked.files) + " files, " +
                 std::to_string(c.picked.folders) + " folders");
    EXPECT_EQ(ActionOffers(action, c.picked), c.offered);
  }

  // Local places only, and the context menu of a selection only. Caja's
  // caja-actions reads this file too, but Caja has its own module: the
  // file asks for PCManFM-Qt's session name, a condition both readers
  // check, so Caja does not show the entry a second time.
  for (const std::string& name : DesktopList(action, "Desktop Entry", "Profiles"))
    EXPECT_EQ(DesktopValue(action, "X-Action-Profile " + name, "Schemes"), "file;")
        << name;
  EXPECT_EQ(DesktopValue(action, "Desktop Entry", "TargetLocation"), "false");
  for (const std::string& name : DesktopList(action, "Desktop Entry", "Profiles"))
    EXPECT_EQ(DesktopValue(action, "X-Action-Profile " + name, "ShowIfRegistered"),
              "org.pcmanfm.PCManFM")
        << name;
  std::string nemo = Installed(QD_DATADIR "/nemo/actions/quelldrop.nemo_action");
  EXPECT_EQ(DesktopValue(nemo, "Nemo Action", "Selection"), "NotNone");
  EXPECT_EQ(DesktopValue(nemo, "Nemo Action", "UriScheme"), "file");
}

TEST_F(ActionsTest, FileManagerActionsByTheirExecLine) {
  struct Case {
    std::string file;
    std::string group;
  } cases[] = {
      {QD_DATADIR "/nemo/actions/quelldrop.nemo_action", "Nemo Action"},
      {QD_DATADIR "/file-manager/actions/quelldrop.desktop",
       "X-Action-Profile files"},
      {QD_DATADIR "/file-manager/actions/quelldrop.desktop",
       "X-Action-Profile several"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string exec = DesktopValue(Installed(c.file), c.group, "Exec");
    std::vector<std::string> argv = ExpandExec(exec, Selected());
    ASSERT_FALSE(argv.empty()) << "no Exec in [" << c.group << "]";
    EXPECT_EQ(argv[0], "quelldrop");
    argv[0] = Installed(QD_BINDIR "/quelldrop");  // as PATH finds it
    // The folder of the selection is the file manager's, not the tool's.
    PtySession session;
    ASSERT_TRUE(session.Start(argv, Env(), tree.Path("home")));
    Confirm(session);
    ExpectOnlyBystandersLeft();
    MakeSelection();  // the same selection again for the next action
  }
}

// Thunar's expansion of %F: every path quoted for its command-line
// parser, which reads words as a POSIX shell does.
std::string ThunarFiles(const std::vector<std::string>& paths) {
  std::string words;
  for (const std::string& path : paths) {
    words += words.empty() ? "'" : " '";
    for (char c : path) words += c == '\'' ? std::string("'\\''") : std::string(1, c);
    words += "'";
  }
  return words;
}

TEST_F(ActionsTest, NautilusScriptAndThunarActionAfterIntegrate) {
  ChildResult added = RunChild({Installed(QD_BINDIR "/quelldrop"), "--integrate"}, Env());
  ASSERT_EQ(added.status, 0) << added.err;

  // Nautilus runs a script in the selection's folder with the selected
  // names as its arguments.
  std::vector<std::string> names;
  for (const std::string& path : Selected()) names.push_back(path.substr(path.rfind('/') + 1));
  names.insert(names.begin(), tree.Path("data/nautilus/scripts/Remove Now (Quelldrop)"));
  {
    PtySession session;
    ASSERT_TRUE(session.Start(names, Env(), tree.Path("sel")));
    Confirm(session);
    ExpectOnlyBystandersLeft();
  }
  MakeSelection();

  // Thunar puts the quoted paths in place of %F and runs the line.
  XmlElement actions;
  std::string error;
  ASSERT_TRUE(ParseXml(tree.Read("config/Thunar/uca.xml"), &actions, &error)) << error;
  std::string command;
  for (const XmlElement& action : actions.children)
    if (const XmlElement* id = action.Child("unique-id"); id && id->text == "quelldrop-remove-now")
      command = action.Child("command")->text;
  size_t at = command.find("%F");
  ASSERT_NE(at, std::string::npos) << command;
  auto withFiles = [&](const std::vector<std::string>& paths) {
    return std::string(command).replace(at, 2, ThunarFiles(paths));
  };
  {
    PtySession session;
    ASSERT_TRUE(session.Start({"/bin/sh", "-c", withFiles(Selected())}, Env(),
                              tree.Path("home")));
    Confirm(session);
    ExpectOnlyBystandersLeft();
  }

  // On a folder's empty background Thunar runs the action in that folder
  // with the folder as the one path: nothing was selected, nothing goes.
  for (const std::string& folder : {tree.Path("sel"), tree.Path("sel") + "/"}) {
    SCOPED_TRACE(folder);
    ChildResult background = RunChild({"/bin/sh", "-c", withFiles({folder})},
                                      Env(), tree.Path("sel"));
    EXPECT_EQ(background.status, 2);
    EXPECT_NE(background.err.find("no PATH given"), std::string::npos)
        << background.err;
    EXPECT_TRUE(tree.Exists("sel/keep"));
  }
  // A folder selected on its own runs in the folder that holds it.
  MakeSelection();
  {
    PtySession session;
    ASSERT_TRUE(session.Start({"/bin/sh", "-c", withFiles({tree.Path("sel/dir with -x")})},
                              Env(), tree.Path("sel")));
    ASSERT_TRUE(session.WaitFor("Are you sure you want to remove dir with -x?"))
        << session.Text();
    session.Send("r");
    ASSERT_TRUE(session.WaitForClose()) << session.Text();
    EXPECT_EQ(session.Wait(), 0) << session.Text();
    EXPECT_FALSE(tree.Exists("sel/dir with -x"));
    EXPECT_TRUE(tree.Exists("sel/keep"));
  }
}

}  // namespace
