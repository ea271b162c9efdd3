// be-tracker: stands in for the file manager's side of an add-on call.
// It loads a Tracker add-on, hands it the paths given as its selection,
// and calls process_refs on a thread of its own, as the file manager does.
#include "AddOnImage.h"
#include "AlertNames.h"
#include "AddOnStack.h"
#include "CommandLine.h"
#include "Integration.h"
#include "Outcome.h"
#include "OutcomeAlert.h"
#include "RunRecord.h"
#include "Selection.h"
#include "support/SafeText.h"
#include "support/Translation.h"

#include <Entry.h>
#include <OS.h>
#include <StopSignals.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

// The run refused to start: status 2. For a removal command started from
// a file manager the line alone would go unseen.
int Refuse(const CommandLine& command, const std::string& line) {
  Say(line);
  if (!command.tool.empty())
    ShowOutcomeOnX11(command.program, Ending::kRefused, {line});
  return 2;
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
  // on standard error) after the program as the C library knows it: in
  // tool mode, every line of the run then starts with the tool's name.
  // Kept to the very end: a display may still write after main's objects
  // are gone.
  program_invocation_short_name = strdup(gProgram.c_str());
  if (!parsed) return Refuse(line, error);
  if (line.help) {
    std::fputs(UsageText(line).c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(VersionText(line).c_str(), stdout);
    return 0;
  }
  if (line.integrate) return RunIntegration(line);

  Selection selection;
  for (const std::string& path : line.paths)
    if (!selection.Add(path, &error)) return Refuse(line, error);

  AddOnImage addOn;
  if (!addOn.Load(line.addOn, &error)) return Refuse(line, error);

  std::atexit(SayLastWords);

  ShowSelectedNamesInAlerts(selection);

  // Told by the kits' hooks of everything the run does. It lives to the
  // very end: the add-on's window may still be at work after main.
  RunRecord& record = *new RunRecord;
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
  if (call.outOfMemory) {
    // The add-on's window may still be up: nothing of it is unloaded.
    gLastWords.push_back(_("out of memory: the removal stopped"));
    if (line.tool.empty()) return 1;
    Outcome outcome = CheckOutcome(selection, record);
    gLastWords.insert(gLastWords.end(), outcome.lines.begin(), outcome.lines.end());
    ShowOutcomeOnX11(line.program, Ending::kStopped, gLastWords);
    return 1;
  }
  addOn.Unload();
  const int stopSignal = storage_stop_signal();
  if (line.tool.empty()) return stopSignal != 0 ? 128 + stopSignal : 0;

  // A removal command: its status and its last words say what is still
  // there, since the add-on tells no one.
  Outcome outcome = CheckOutcome(selection, record, stopSignal);
  // A question declined on the screen needs no second window to say so.
  if (outcome.verdict == Outcome::Verdict::kStayed)
    ShowOutcomeOnX11(line.program, Ending::kStayed, outcome.lines);
  else if (outcome.verdict == Outcome::Verdict::kStopped)
    ShowOutcomeOnX11(line.program, Ending::kStopped, outcome.lines);
  gLastWords = std::move(outcome.lines);
  return outcome.status;
}
