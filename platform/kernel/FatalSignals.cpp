#include "kernel/FatalSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <mutex>

namespace BPrivate {
namespace {

// The signals whose default action is to end the process, with or
// without a core; the real-time ones are added from SIGRTMIN on.
constexpr int kEnding[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
    SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};

// Faults retried by returning: the instruction runs again and faults
// under the previous action.
bool IsRetriedFault(int signal, const siginfo_t* info) {
  const bool fault = signal == SIGSEGV || signal == SIGBUS ||
                     signal == SIGFPE || signal == SIGILL;
  return fault && info != nullptr && info->si_code > 0;  // not sent by kill
}

struct State {
  std::once_flag installed;
  struct sigaction previous[NSIG]{};
  std::atomic<void (*)()> giveBack{nullptr};
  std::atomic<void (*)(int)> stop{nullptr};
  std::atomic<bool> stops[NSIG]{};
  std::atomic<bool> stopped{false};
  std::atomic<int> endingAtOnce{0};
};
State gState;

void OnSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  void (*stop)(int) = gState.stop.load();
  if (stop != nullptr && gState.stops[signal].load() &&
      gState.endingAtOnce.load() == 0 && !gState.stopped.exchange(true)) {
    stop(signal);
    errno = savedErrno;
    return;
  }
  if (void (*giveBack)() = gState.giveBack.load()) giveBack();
  ::sigaction(signal, &gState.previous[signal], nullptr);
  // Raised again, it is taken under the previous action as soon as this
  // handler returns and the signal is unblocked.
  if (!IsRetriedFault(signal, info)) ::raise(signal);
  errno = savedErrno;
}

// Installed without SA_RESTART: a thread blocked in a call reaches the
// handler even where a sanitizer defers handlers to the call's return.
void Catch(int signal) {
  struct sigaction previous{};
  if (::sigaction(signal, nullptr, &previous) != 0) return;
  if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
    return;
  gState.previous[signal] = previous;
  struct sigaction ours{};
  ours.sa_sigaction = OnSignal;
  ours.sa_flags = SA_SIGINFO;
  sigemptyset(&ours.sa_mask);
  ::sigaction(signal, &ours, nullptr);
}

void InstallOnce() {
  std::call_once(gState.installed, [] {
    for (int signal : kEnding) Catch(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Catch(signal);
  });
}

}  // namespace

void (*FatalSignals::SetGiveBack(void (*giveBack)()))() {
  InstallOnce();
  return gState.giveBack.exchange(giveBack);
}

void FatalSignals::StopOn(std::initializer_list<int> signals,
                          void (*stop)(int)) {
  InstallOnce();
  for (int signal : signals)
    if (signal > 0 && signal < NSIG) gState.stops[signal].store(true);
  gState.stop.store(stop);
}

bool FatalSignals::StopAsIf(int signal) {
  if (signal <= 0 || signal >= NSIG) return false;
  void (*stop)(int) = gState.stop.load();
  if (stop == nullptr || !gState.stops[signal].load() ||
      gState.endingAtOnce.load() != 0 || gState.stopped.exchange(true))
    return false;
  stop(signal);
  return true;
}

bool FatalSignals::CanStopAsIf(int signal) {
  return signal > 0 && signal < NSIG && gState.stop.load() != nullptr &&
         gState.stops[signal].load() && !gState.stopped.load();
}

void FatalSignals::BlockStops() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal = 1; signal < NSIG; ++signal)
    if (gState.stops[signal].load()) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

FatalSignals::EndingAtOnce::EndingAtOnce() { gState.endingAtOnce.fetch_add(1); }

FatalSignals::EndingAtOnce::~EndingAtOnce() {
  gState.endingAtOnce.fetch_sub(1);
}

}  // namespace BPrivate
