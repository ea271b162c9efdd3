#include "AccessibilityBus.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace qdtest {

namespace {

// The bus launcher's place in Debian's at-spi2-core.
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// Starts `argv` with the process's environment, its input on /dev/null
// and its output into `log`; -1 when it cannot be started.
pid_t Launch(const std::vector<std::string>& argv, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether `pid` is still there (not yet ended) while `name` is awaited.
bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Waits until `name` is on the session bus; false at once when `helper`,
// which is to put it there, ended first.
bool WaitForName(const std::string& name, pid_t helper) {
  bool ended = false;
  const bool found = WaitUntil(
      [&] {
        if (SessionNameHasOwner(name)) return true;
        ended = !Running(helper);
        return ended;
      },
      name + " on the session bus");
  return found && !ended;
}

void Stop(pid_t pid, const std::string& what) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  WaitChild(pid, nullptr, what);
}

}  // namespace

bool SessionNameHasOwner(const std::string& name) {
  ChildResult reply = RunChild(
      {"/usr/bin/dbus-send", "--session", "--print-reply",
       "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
       "org.freedesktop.DBus.NameHasOwner", "string:" + name});
  return reply.status == 0 &&
         reply.out.find("boolean true") != std::string::npos;
}

std::unique_ptr<AccessibilityBus> AccessibilityBus::Start(std::string* error) {
  if (access(kLauncher, X_OK) != 0) {
    *error = std::string("no ") + kLauncher + " (at-spi2-core)";
    return nullptr;
  }
  std::unique_ptr<AccessibilityBus> bus(new AccessibilityBus);
  const std::string log = bus->fScratch.Path("helpers.log");
  bus->fScratch.Folder("runtime");
  setenv("XDG_RUNTIME_DIR", bus->fScratch.Path("runtime").c_str(), 1);
  unsetenv("AT_SPI_BUS_ADDRESS");
  unsetenv("NO_AT_BRIDGE");
  bus->fAddress = "unix:path=" + bus->fScratch.Path("session");
  setenv("DBUS_SESSION_BUS_ADDRESS", bus->fAddress.c_str(), 1);
  bus->fSession = Launch({"dbus-daemon", "--session", "--nofork",
                          "--nopidfile", "--address=" + bus->fAddress},
                         log);
  if (bus->fSession < 0 ||
      !WaitForName("org.freedesktop.DBus", bus->fSession)) {
    *error = "the session bus did not start: " + ReadFile(log);
    return nullptr;
  }
  bus->fLauncher = Launch({kLauncher, "--launch-immediately"}, log);
  if (bus->fLauncher < 0 || !WaitForName("org.a11y.Bus", bus->fLauncher)) {
    *error = "the accessibility bus did not start: " + ReadFile(log);
    return nullptr;
  }
  return bus;
}

AccessibilityBus::~AccessibilityBus() {
  // The launcher takes its own bus daemon with it.
  Stop(fLauncher, "the accessibility bus launcher");
  Stop(fSession, "the session bus");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace qdtest
