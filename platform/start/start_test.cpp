/*
 * Runs the object at QD_SAMPLE_PATH in both its roles: as a program in a child process, and as a
 * library loaded into the test itself. For the first, Execute spawns the child with its stdout on
 * a pipe, reads to the end, reaps it, and returns the text and wait status for an exact
 * comparison.
 */
#include "ChildProcess.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kSample = QD_SAMPLE_PATH;

struct Outcome {
  std::string out;
  // Left at -1 when the pipe or the spawn fails; WIFEXITED is false for that value, so the
  // caller's assertion catches it.
  int status = -1;
};

// Executes `path` with `args`, without LD_LIBRARY_PATH so that libbe is
// found through the object's own rpath, and collects its stdout.
Outcome Execute(const char* path, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(path)};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // The 16 characters compared include the "=", so a variable whose name merely starts the same
  // way is kept.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) envp.push_back(*e);
  envp.push_back(nullptr);

  int fds[2];
  Outcome run;
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these in the order added: the write end must be copied to stdout before the
  // original is closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end the pipe never reaches its end, and the read below would
  // not finish.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return run;
  }
  // Read before reaping: a child blocked on a full pipe could not exit.
  qdtest::ReadToEnd({fds[0]}, {&run.out}, "the program's output");
  qdtest::WaitChild(pid, &run.status, "the program");
  return run;
}

TEST(RunnableSharedObject, RunsAsAProgram) {
  // The constructor runs once before main, arguments arrive verbatim,
  // atexit handlers run before static destructors, and exit flushes the
  // piped stdout.
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{}, "constructed 1\nargc 1\natexit\ndestroyed\n"},
      {{"one", "two words", "", "--flag"},
       "constructed 1\nargc 5\nargv[1] 'one'\nargv[2] 'two words'\n"
       "argv[3] ''\nargv[4] '--flag'\natexit\ndestroyed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    Outcome run = Execute(kSample, c.args);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 3);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(RunnableSharedObject, LoadsAsALibraryExportingOnlyItsEntry) {
  void* handle = dlopen(kSample, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto entry = reinterpret_cast<int (*)()>(dlsym(handle, "sample_entry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 1) << "the static constructor ran that many times";
  for (const char* hidden : {"main", "qd_start"})
    EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden << " is exported";
  EXPECT_EQ(dlclose(handle), 0);
}

}  // namespace
