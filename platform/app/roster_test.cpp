#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include "app/Launcher.h"

#include "CapturedOutput.h"
#include "ScopedEnv.h"
#include "TempTree.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qdtest::CapturedOutput;
using qdtest::ScopedEnv;

// The signature used for the launches that should succeed; an unknown one and a null one are
// refused below.
constexpr const char* kBrowser = "application/x-vnd.Be-NPOS";

// One start of the recording browser, as it saw itself.
struct Call {
  // The first three fields come from the script's `call` line, in this order.
  pid_t parent = 0;
  pid_t session = 0;
  std::string input;  // what its stdin is
  std::vector<std::string> args;
};

// argv[0] is the program name and argv[1] the address, with argc to match. A null address gives
// one argv and argc 1; an empty string still counts as an address and gives two.
BMessage LaunchMessage(const char* address) {
  BMessage message(B_ARGV_RECEIVED);
  message.AddString("argv", "NetPositive");
  if (address != nullptr) message.AddString("argv", address);
  message.AddInt32("argc", address != nullptr ? 2 : 1);
  return message;
}

// A temporary folder holding `bin/record`, a browser that appends what
// it was started with to `calls` and writes noise on stdout and stderr,
// which must go nowhere near the launcher's.
class RosterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((fDir + "/bin").c_str(), 0700), 0);
    WriteBrowser(fDir + "/bin/record");
  }
  void TearDown() override {
    qdtest::RemoveTree(fDir);
    EXPECT_FALSE(qdtest::Lexists(fDir)) << "what the browser left behind";
  }

  void WriteBrowser(const std::string& path) {
    std::ofstream script(path);
    // `$$` stays the script's own pid even inside `$(...)`, so readlink reports the browser's
    // stdin and not its own. printf keeps backslashes in an argument as they are, which echo may
    // not. Each argument takes one line, so this format cannot carry one that contains a newline.
    script << "#!/bin/sh\n"
              "read -r pid comm state ppid pgrp session rest < /proc/$$/stat\n"
              "{\n"
              "  echo \"call $ppid $session $(readlink /proc/$$/fd/0)\"\n"
              "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
              "} >> '" << fDir << "/calls'\n"
              "echo noise; echo noise >&2\n";
    // Closing writes out the buffered text, and Linux can refuse to execute a file that is still
    // open for writing.
    script.close();
    chmod(path.c_str(), 0700);
  }

  // Blocks until the started program has ended; it is not our child, so
  // a pidfd stands in for waitpid. (glibc 2.36's <sys/pidfd.h> cannot be
  // used from C++, hence the raw call.)
  static void AwaitExit(team_id team) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, team, 0));
    if (fd < 0) return;  // already gone
    pollfd entry{fd, POLLIN, 0};
    // A pidfd becomes readable when its process ends. With no timeout, poll returns below zero
    // when a signal interrupts it, and the wait starts again.
    while (poll(&entry, 1, -1) < 0) {
    }
    close(fd);
  }

  // Gives an empty list while the file does not exist. "call 12 34 /dev/null" opens an entry with
  // parent 12, session 34 and that input; each following "arg " line is added to it with its
  // spaces kept.
  std::vector<Call> Calls() const {
    std::vector<Call> calls;
    std::ifstream in(fDir + "/calls");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("call ", 0) == 0) {
        Call call;
        std::istringstream fields(line.substr(5));
        fields >> call.parent >> call.session >> call.input;
        calls.push_back(call);
      } else if (line.rfind("arg ", 0) == 0 && !calls.empty()) {
        calls.back().args.push_back(line.substr(4));
      }
    }
    return calls;
  }

  qdtest::TempTree fTree;
  // Must stay below fTree: members are initialized in declaration order, and this one reads the
  // tree's root.
  const std::string fDir = fTree.Root();
};

TEST_F(RosterTest, StartsTheBrowserDetachedWithTheAddressAlone) {
  ScopedEnv browser("BROWSER", fDir + "/bin/record");
  const char* address = "https://www.example.org/page?id=1&x=2";
  BMessage message = LaunchMessage(address);
  team_id team = -1;
  const std::string output = CapturedOutput(
      [&] {
        ASSERT_EQ(be_roster->Launch(kBrowser, &message, &team), B_OK);
        ASSERT_GT(team, 0);
        // Waiting inside the capture means that noise the browser leaks to our stdout or stderr
        // still lands in `output`.
        AwaitExit(team);
      },
      {STDOUT_FILENO, STDERR_FILENO});
  // A failed ASSERT in the lambda leaves only the lambda, so the test has to check `team` again
  // before going on.
  ASSERT_GT(team, 0);
  EXPECT_EQ(output, "");

  std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  // The message's argv[0], "NetPositive", must not reach the browser.
  EXPECT_EQ(calls[0].args, std::vector<std::string>{address});
  EXPECT_EQ(calls[0].input, "/dev/null");
  EXPECT_NE(calls[0].parent, getpid()) << "left as our child";
  EXPECT_NE(calls[0].session, getsid(0)) << "still in our session";
}

// Where the browser comes from: $BROWSER as a path or a name on PATH,
// its first non-empty entry when it lists several, else xdg-open.
TEST_F(RosterTest, FindsTheBrowser) {
  WriteBrowser(fDir + "/bin/xdg-open");
  struct Case {
    std::optional<std::string> browser;
  };
  const Case cases[] = {
      {fDir + "/bin/record"},
      {"record"},
      {"record:" + fDir + "/absent"},
      {":record"},
      {std::nullopt},  // xdg-open
      {""},            // xdg-open
  };
  // The search has to get past a folder that does not exist and an empty entry before it reaches
  // `bin`.
  ScopedEnv path("PATH", fDir + "/absent::" + fDir + "/bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.browser.value_or("(unset)"));
    ScopedEnv browser("BROWSER", c.browser);
    // The script appends, so the previous round's calls must go for the count of 1 to hold. In the
    // first round there is nothing to remove.
    unlink((fDir + "/calls").c_str());
    BMessage message = LaunchMessage("https://x.example/");
    team_id team = -1;
    ASSERT_EQ(be_roster->Launch(kBrowser, &message, &team), B_OK);
    AwaitExit(team);
    std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"https://x.example/"});
  }
}

TEST_F(RosterTest, PassesShellMetacharactersVerbatim) {
  ScopedEnv browser("BROWSER", fDir + "/bin/record");
  // Either address would create `pwned` if a shell parsed it: the first through `;`, the second
  // through command substitution, a pipe and `&`, with quotes and a glob added.
  const std::string addresses[] = {
      "https://x.example/?a=1;touch " + fDir + "/pwned",
      "https://x.example/$(touch " + fDir + "/pwned)`touch " + fDir +
          "/pwned`|touch " + fDir + "/pwned&'\" *",
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    unlink((fDir + "/calls").c_str());
    BMessage message = LaunchMessage(address.c_str());
    team_id team = -1;
    ASSERT_EQ(be_roster->Launch(kBrowser, &message, &team), B_OK);
    AwaitExit(team);
    std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{address});
    EXPECT_NE(access((fDir + "/pwned").c_str(), F_OK), 0) << "a shell ran";
  }
}

// Every refusal: nothing is started, nothing printed, `team` untouched.
// A browser that cannot be started, for an address that could be opened,
// is told through the note (the display's alert in a program), with the
// address; a refused request is not.
std::vector<std::string> gNoted;

TEST_F(RosterTest, RefusesWithoutStartingOrPrinting) {
  BPrivate::SetBrowserFailureNote(
      [](const char* address) { gNoted.push_back(address); });
  struct Restore {
    ~Restore() { BPrivate::SetBrowserFailureNote(nullptr); }
  } restore;
  BMessage noAddress = LaunchMessage(nullptr);
  BMessage option = LaunchMessage("--new-window=file:///etc/passwd");
  BMessage empty = LaunchMessage("");
  BMessage good = LaunchMessage("https://x.example/");
  BMessage otherCode = good;
  otherCode.what = B_QUIT_REQUESTED;
  BMessage intArgv(B_ARGV_RECEIVED);
  intArgv.AddInt32("argv", 1);
  intArgv.AddInt32("argv", 2);
  struct Case {
    const char* name;
    const char* signature;
    const BMessage* message;
    std::optional<std::string> browser;  // relative to the folder
    bool told = false;  // the note names the address
  };
  const Case cases[] = {
      {"unknown signature", "application/x-vnd.Nobody", &good, "bin/record"},
      {"null signature", nullptr, &good, "bin/record"},
      {"null message", kBrowser, nullptr, "bin/record"},
      {"no second argv", kBrowser, &noAddress, "bin/record"},
      {"address as option", kBrowser, &option, "bin/record"},
      {"empty address", kBrowser, &empty, "bin/record"},
      {"not an argv message", kBrowser, &otherCode, "bin/record"},
      {"argv of integers", kBrowser, &intArgv, "bin/record"},
      {"missing browser", kBrowser, &good, "bin/absent", true},
      {"browser not executable", kBrowser, &good, "not-a-program", true},
      {"browser is a folder", kBrowser, &good, "bin", true},
      {"no browser on PATH", kBrowser, &good, std::nullopt, true},
  };
  std::ofstream(fDir + "/not-a-program") << "#!/bin/sh\n";
  ScopedEnv path("PATH", fDir + "/absent");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> program;
    if (c.browser) program = fDir + "/" + *c.browser;
    ScopedEnv browser("BROWSER", program);
    gNoted.clear();
    team_id team = -7;
    const std::string output = CapturedOutput(
        [&] {
          EXPECT_EQ(be_roster->Launch(c.signature, c.message, &team),
                    B_LAUNCH_FAILED);
        },
        {STDOUT_FILENO, STDERR_FILENO});
    EXPECT_EQ(output, "");
    EXPECT_EQ(team, -7);
    EXPECT_EQ(gNoted, c.told ? std::vector<std::string>{"https://x.example/"}
                             : std::vector<std::string>{});
  }
  // A refused launch started nothing; a good one afterwards is the only
  // call the browser ever saw.
  ScopedEnv browser("BROWSER", fDir + "/bin/record");
  team_id team = -1;
  ASSERT_EQ(be_roster->Launch(kBrowser, &good, &team), B_OK);
  AwaitExit(team);
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(RosterTest, TeamIsOptional) {
  ScopedEnv browser("BROWSER", fDir + "/bin/record");
  BMessage message = LaunchMessage("https://x.example/");
  ASSERT_EQ(be_roster->Launch(kBrowser, &message), B_OK);
  // No pid to wait on: the call lands in the file once the browser ran.
  qdtest::WaitUntil([&] { return !Calls().empty() && !Calls()[0].args.empty(); },
                    "the browser's call");
  // Arguments are checked too, because the file can be read after the `call` line is written but
  // before its `arg` line.
  ASSERT_FALSE(Calls().empty() || Calls()[0].args.empty()) << "gave up waiting for the browser";
  EXPECT_EQ(Calls()[0].args, std::vector<std::string>{"https://x.example/"});
}

}  // namespace
