// be-tracker: stands in for the file manager's side of an add-on call.
// It loads a Tracker add-on, hands it the paths given as its selection,
// and calls process_refs on a thread of its own, as the file manager does.
#include "AddOnImage.h"
#include "EntryLook.h"
#include "AlertNames.h"
#include "AddOnStack.h"
#include "CommandLine.h"
#include "Integration.h"
#include "Outcome.h"
#include "OutcomeAlert.h"
#include "RunRecord.h"
#include "Selection.h"
#include "display/DisplayObserver.h"
#include "display/DisplayProbe.h"
#include "display/WindowStop.h"
#include "support/ProgramName.h"
#include "support/SafeText.h"
#include "support/Translation.h"

#include <Entry.h>
#include <OS.h>
#include <StopSignals.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

using BPrivate::Printable;

namespace {

struct AddOnCall {
  AddOnImage::process_refs_func processRefs;
  entry_ref directory;
  BMessage* selection;
  bool outOfMemory = false;
  sigset_t stops{};  // the signals the call's thread takes
};

status_t RunAddOn(void* data) {
  AddOnCall* call = static_cast<AddOnCall*>(data);
  pthread_sigmask(SIG_UNBLOCK, &call->stops, nullptr);
  // The kits throw std::bad_alloc where memory cannot be had; left to
  // escape the thread it would abort the process before the outcome is
  // told. The run ends there, and the host reports what stayed.
  try {
    call->processRefs(call->directory, call->selection, nullptr);
  } catch (const std::bad_alloc&) {
    call->outOfMemory = true;
  }
  return B_OK;
}

// Every line of ours on standard error starts with the program's name.
std::string gProgram = "be-tracker";

void Say(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", Printable(gProgram).c_str(), line.c_str());
}

// What a removal command says once the run is over. The terminal display
// gives the terminal back at exit and clears what it drew, lines written
// meanwhile included; these go out after it, from an exit handler that
// is registered before the display exists and so runs after it is gone.
std::vector<std::string> gLastWords;

void SayLastWords() {
  for (const std::string& line : gLastWords) Say(line);
  std::fflush(stderr);
}

// While a window of the run's end is up on X11, whatever its lines on
// standard error said is already out: a stop signal then ends the run
// with the status it had, rather than as the signal would.
volatile sig_atomic_t gEndStatus = 0;

void EndWithStatus(int) { _exit(gEndStatus); }

void KeepStatusOnSignals(int status) {
  gEndStatus = status;
  struct sigaction action {};
  action.sa_handler = EndWithStatus;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// `lines` on standard error, then `text` in a window when the display is
// X11 (a run started from a file manager: nobody reads standard error);
// on any other display the lines go out at exit, after the display gave
// the terminal back.
void Tell(std::vector<std::string> lines, const std::string& text,
          bool refused, int status) {
  if (BPrivate::ProbeDisplayKind() != BPrivate::DisplayKind::kX11) {
    gLastWords.insert(gLastWords.end(), lines.begin(), lines.end());
    return;
  }
  for (const std::string& line : gLastWords) Say(line);
  for (const std::string& line : lines) Say(line);
  std::fflush(stderr);
  gLastWords.clear();
  KeepStatusOnSignals(status);
  ShowOnX11(text, refused);
}

// The run refused to start: status 2, every refused path named on its
// line. For a removal command started from a file manager the lines
// alone would go unseen: a window says it too.
int Refuse(const CommandLine& command, const std::vector<std::string>& lines,
           const std::vector<Refusal>& refusals) {
  if (command.tool.empty()) {
    for (const std::string& line : lines) Say(line);
    return 2;
  }
  Tell(lines, RefusalText(refusals), true, 2);
  return 2;
}

int Refuse(const CommandLine& command, const std::string& line,
           Refusal::Kind kind) {
  return Refuse(command, {line}, {{kind, {}, {}}});
}

// --integrate [--remove]: what each file manager's step did goes to
// standard output, a step that could not be done to standard error; the
// status is 1 when one could not. Taking the hooks out needs no command
// to run, so it works also where the tool cannot be found.
int RunIntegration(const CommandLine& line) {
  IntegrationPlaces places;
  std::string command, error;
  if (!IntegrationPlaces::ForUser(&places, &error) ||
      (!line.removeIntegration && line.toolCommand.empty() &&
       !FindToolCommand(line.tool, &command, &error))) {
    Say(Printable(error));
    return 1;
  }
  if (!line.removeIntegration && !line.toolCommand.empty()) {
    command = line.toolCommand;
    std::printf(_("The hooks run %s, this source tree's command.\n"),
                Printable(command).c_str());
  }
  bool ok = true;
  for (const IntegrationStep& step :
       Integrate(places, command, line.removeIntegration)) {
    if (step.ok)
      std::printf("%s\n", Printable(step.line).c_str());
    else
      Say(Printable(step.line));
    ok = ok && step.ok;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  BPrivate::SetUpTranslations();
  CommandLine line;
  std::string error;
  bool parsed = ParseCommandLine(argc, argv, &line, &error);
  gProgram = line.program;
  // The layer names its own lines (a display's error, an alert written
  // on standard error) and its windows after the program: in tool mode,
  // every line of the run then starts with the tool's name.
  BPrivate::SetProgramName(gProgram);
  // Standard error may be a pipe whose reader has gone: there is then
  // nobody to tell, and the removal goes on.
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(SayLastWords);
  if (!parsed)
    return Refuse(line, error,
                  line.noPath ? Refusal::Kind::kNothingSelected
                              : Refusal::Kind::kStartedWrongly);
  if (line.help) {
    std::fputs(UsageText(line).c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(VersionText(line).c_str(), stdout);
    return 0;
  }
  if (line.integrate) return RunIntegration(line);

  // Every path is looked at, so that each refused one is named.
  Selection selection;
  std::vector<std::string> refusedLines;
  std::vector<Refusal> refusals;
  for (const std::string& path : line.paths) {
    Selection::Refused refused = Selection::Refused::kOther;
    if (selection.Add(path, &error, &refused)) continue;
    refusedLines.push_back(error);
    using Kind = Refusal::Kind;
    // A file manager hands over a Trash item by its place, not a path.
    const Kind kind = path.rfind("trash:", 0) == 0 ? Kind::kInTrash
                      : refused == Selection::Refused::kMissing ? Kind::kMissing
                      : refused == Selection::Refused::kMountPoint
                          ? Kind::kMountPoint
                          : Kind::kOtherPath;
    // The reason follows the path as Selection::Add put it before: the
    // path's own ": " (a name may hold one) is not where it starts.
    const std::string before =
        BPrivate::Formatted(_("%s: %s"), Printable(path), std::string());
    refusals.push_back({kind, path,
                        error.rfind(before, 0) == 0 ? error.substr(before.size())
                                                    : error});
  }
  if (!refusals.empty()) return Refuse(line, refusedLines, refusals);

  AddOnImage addOn;
  if (!addOn.Load(line.addOn, &error))
    return Refuse(line, error, Refusal::Kind::kStartedWrongly);

  // Nobody could answer the question, so nothing would be removed: the
  // add-on is not called at all, and its first-run notice is not used up
  // unseen (nor its settings file made). One line says so, after the
  // display's own one when a named display could not be opened.
  if (!line.tool.empty() &&
      BPrivate::ProbeDisplayKind() == BPrivate::DisplayKind::kNone) {
    Say(_("nobody could answer the question (no display to ask on); nothing "
          "was removed"));
    return 1;
  }

  ShowSelectedNamesInAlerts(selection);

  // Told by the kits' hooks of everything the run does. It lives to the
  // very end: the add-on's window may still be at work after main.
  RunRecord& record = *new RunRecord;
  std::vector<entry_ref> followed;
  for (const Selection::Selected& s : selection.Entries())
    followed.push_back(s.ref);
  record.Follow(followed);
  // Tests that change the tree while the removal is under way hold it
  // there, once that many entries went (RunRecord::HoldAfter).
  const char* holdAfter = std::getenv("QD_TEST_HOLD_AFTER_REMOVALS");
  const char* holdFifo = std::getenv("QD_TEST_HOLD_FIFO");
  if (holdAfter != nullptr && holdFifo != nullptr)
    record.HoldAfter(std::atoll(holdAfter), holdFifo);
  record.Install();

  // The invoking window's folder: ours. The add-on does not use it.
  AddOnCall call{addOn.ProcessRefs(), entry_ref(), selection.Message()};
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr)
    get_ref_for_path(cwd, &call.directory);

  // Interrupting a removal stops it rather than the process, so that what
  // stayed is still told; a second interrupt ends the process at once.
  const std::initializer_list<int> stopSignals = {SIGINT, SIGTERM, SIGHUP};
  stop_storage_on_signals(stopSignals);
  // They are taken by the call's thread, the one that walks: the kernel
  // hands a signal to a running thread that takes it at once, so the
  // next removal already sees the stop. This thread, which only waits,
  // and every thread the kits start block them meanwhile.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int signal : stopSignals) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  call.stops = stops;
  thread_id thread = SpawnAddOnThread(RunAddOn, "add-on call", &call);
  if (thread < 0) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    Say(_("cannot start the add-on's thread"));
    return 1;
  }
  status_t exitValue;
  wait_for_thread(thread, &exitValue);
  // One that came as the call ended is taken here.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  const DiskLook disk;
  if (call.outOfMemory) {
    // The add-on's window may still be up: nothing of it is unloaded.
    gLastWords.push_back(_("out of memory: the removal stopped"));
    if (line.tool.empty()) return 1;
    Outcome outcome = CheckOutcome(selection.Entries(), record, disk);
    Tell(outcome.lines, OutcomeText(outcome, true), false, 1);
    return 1;
  }
  addOn.Unload();
  const int stopSignal = storage_stop_signal();
  if (line.tool.empty()) return stopSignal != 0 ? 128 + stopSignal : 0;

  // A removal command: its status and its last words say what is still
  // there, since the add-on tells no one.
  Outcome outcome = CheckOutcome(selection.Entries(), record, disk,
                                 stopSignal, BPrivate::StoppedFromWindow());
  if (NeedsWindow(outcome))
    Tell(outcome.lines, OutcomeText(outcome), false, outcome.status);
  else
    gLastWords = std::move(outcome.lines);
  return outcome.status;
}
