// BRoster: starts the applications the layer knows by signature.
//
// A small table maps each known signature to a launcher that turns the
// launch message into a program and its arguments. Programs are started
// detached: in a session of their own, with standard streams on
// /dev/null, and orphaned at once through an intermediate child, so the
// caller neither waits for them nor leaves a zombie behind. No shell is
// ever run; the arguments reach the program verbatim.
//
// Threads: Launch may be called on any thread. It keeps no state but the
// launcher a test may install instead (app/Launcher.h); between fork and
// exec the children call only async-signal-safe functions.
#include <Roster.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/Launcher.h"
#include "support/SearchPath.h"
#include "support/UniqueFd.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A program to start: the files to try in order (a PATH search done
// before forking, so the child need not allocate) and its argv.
struct Command {
  std::vector<std::string> candidates;
  std::vector<std::string> args;
};

// What the children report to the launcher over the status pipe. Each
// record is far below PIPE_BUF, so writes from both never interleave.
struct Report {
  enum Kind : int32 { kStarted, kFailed } kind;
  int32 value;  // the program's pid, or the errno that stopped it
};

void WriteReport(int fd, Report::Kind kind, int32 value) {
  Report report{kind, value};
  while (write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Ends a forked child at once. The raw call, not _exit: sanitizer
// runtimes hook _exit and would print their summary from the child.
[[noreturn]] void ExitChild(int status) {
  syscall(SYS_exit_group, status);
  _exit(status);
}

// `fd` moved above the standard streams (a launcher started with one of
// them closed gets them from pipe2), since the child replaces those.
int AboveStdio(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// The files `program` names: itself when it holds a '/', else one per
// PATH entry.
std::vector<std::string> Candidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* path = getenv("PATH");
  std::vector<std::string> found;
  for (std::string_view dir :
       BPrivate::SearchPathEntries(path != nullptr ? path : "/bin:/usr/bin"))
    found.push_back(std::string(dir) + "/" + program);
  return found;
}

// Runs in the grandchild: puts the standard streams on /dev/null, lets
// no descriptor of the launcher leak, undoes the launcher's signal
// mask and ignored signals, then tries each candidate as execvp would.
[[noreturn]] void ExecDetached(const std::vector<const char*>& files,
                               char* const* argv, int reportFd) {
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(null, fd);
    if (null > STDERR_FILENO) close(null);
  }
  // Older kernels lack the flag; then descriptors without close-on-exec
  // are inherited as with any exec.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);

  int error = ENOENT;
  for (const char* file : files) {
    execve(file, argv, environ);
    error = errno;
    // Not there or not ours to run: try the next, as a PATH search does.
    if (error != ENOENT && error != ENOTDIR && error != EACCES) break;
  }
  WriteReport(reportFd, Report::kFailed, error);
  ExitChild(127);
}

// Starts `command` detached. B_OK once the program has been executed,
// with its pid in `team` when given; B_LAUNCH_FAILED when no candidate
// could be executed or a fork failed.
status_t StartDetached(const Command& command, team_id* team) {
  std::vector<const char*> files;
  for (const std::string& file : command.candidates)
    files.push_back(file.c_str());
  std::vector<char*> argv;
  for (const std::string& arg : command.args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  if (files.empty()) return B_LAUNCH_FAILED;

  // Close-on-exec, so the read below ends when the program is running.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return B_LAUNCH_FAILED;
  BPrivate::UniqueFd reader(AboveStdio(fds[0]));
  BPrivate::UniqueFd writer(AboveStdio(fds[1]));
  if (reader.Get() < 0 || writer.Get() < 0) return B_LAUNCH_FAILED;

  pid_t middle = fork();
  if (middle < 0) return B_LAUNCH_FAILED;
  if (middle == 0) {
    // The intermediate child: a new session, so the program keeps no
    // controlling terminal, then the program's own fork, and exit so
    // that the program is orphaned and reaped by init.
    setsid();
    pid_t program = fork();
    if (program == 0) ExecDetached(files, argv.data(), writer.Get());
    if (program > 0) WriteReport(writer.Get(), Report::kStarted, program);
    ExitChild(program > 0 ? 0 : 127);
  }
  writer.Reset();
  // ECHILD means the host reaps children itself; the pipe still tells.
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }

  pid_t started = -1;
  bool failed = false;
  Report report;
  ssize_t got;
  while ((got = read(reader.Get(), &report, sizeof report)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      return B_LAUNCH_FAILED;
    }
    if (got != sizeof report) return B_LAUNCH_FAILED;
    if (report.kind == Report::kStarted) started = report.value;
    if (report.kind == Report::kFailed) failed = true;
  }
  if (started <= 0 || failed) return B_LAUNCH_FAILED;
  if (team != nullptr) *team = static_cast<team_id>(started);
  return B_OK;
}

// Constant-initialised, so that a note installed by another kit's static
// initialiser is never lost to the order they run in.
constinit std::atomic<BPrivate::BrowserFailureNote> gBrowserFailureNote{
    nullptr};

// The user's web browser: $BROWSER (its first non-empty entry, as that
// variable may list alternatives), else xdg-open; the address is the
// second "argv" element of a B_ARGV_RECEIVED message. An address that
// starts with '-' could pass for an option and is refused.
status_t LaunchBrowser(const BMessage* message, team_id* team) {
  const char* address = nullptr;
  if (message == nullptr || message->what != B_ARGV_RECEIVED ||
      message->FindString("argv", 1, &address) != B_OK || address == nullptr ||
      address[0] == '\0' || address[0] == '-')
    return B_LAUNCH_FAILED;

  std::string program = "xdg-open";
  if (const char* browser = getenv("BROWSER"); browser != nullptr) {
    std::vector<std::string_view> listed = BPrivate::SearchPathEntries(browser);
    if (!listed.empty()) program = listed.front();
  }
  Command command{Candidates(program), {program, address}};
  const status_t started = StartDetached(command, team);
  if (started != B_OK) {
    if (BPrivate::BrowserFailureNote note = gBrowserFailureNote.load())
      note(address);
  }
  return started;
}

struct KnownApplication {
  const char* signature;
  status_t (*launch)(const BMessage* message, team_id* team);
};

const KnownApplication kKnownApplications[] = {
    {"application/x-vnd.Be-NPOS", LaunchBrowser},
};

const BRoster kRoster{};

}  // namespace

const BRoster* be_roster = &kRoster;

void BPrivate::SetBrowserFailureNote(BrowserFailureNote note) {
  gBrowserFailureNote.store(note);
}

status_t BRoster::Launch(const char* signature, const BMessage* message,
                         team_id* team) const {
  if (BPrivate::Launcher* launcher = BPrivate::InstalledLauncher())
    return launcher->Launch(signature, message, team);
  if (signature == nullptr) return B_LAUNCH_FAILED;
  for (const KnownApplication& known : kKnownApplications)
    if (std::strcmp(known.signature, signature) == 0)
      return known.launch(message, team);
  return B_LAUNCH_FAILED;
}
