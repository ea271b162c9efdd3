// FatalSignals: the process's one handler for every signal whose default
// action ends it, so that however the process is ended by a signal, what
// must be given back (the terminal a display has in raw mode) is given
// back first, and a host may have chosen signals stop its work instead.
//
// The handlers are installed on first use and stay for the life of the
// process; a signal that was ignored when they were installed stays
// ignored, and one that had a handler gets it back when it ends the
// process. After giving back, the signal is raised again under that
// previous action, so the process ends as the signal would have made it
// (a fault the kernel raised comes again when the instruction is retried).
// Everything the handler calls is async-signal-safe; the hooks it is
// given must be too. Any thread may call these.
#pragma once

#include <initializer_list>

namespace BPrivate {

class FatalSignals {
 public:
  // The hook that gives back before the process ends; null for none.
  // One at a time: the process's one terminal display. Returns the one
  // it replaces, as every hook of the layer does.
  static void (*SetGiveBack(void (*giveBack)()))();

  // The first of `signals` to come calls `stop(signal)` and the process
  // goes on; a second one, or one that comes while an EndingAtOnce
  // lives, ends it as any other would.
  static void StopOn(std::initializer_list<int> signals, void (*stop)(int));

  // The stop `signal` would make, asked for another way (a key in a
  // window): when `signal` is one of StopOn's and nothing stopped yet,
  // calls `stop(signal)` and is true, and a StopOn signal after it ends
  // the process as a second one would. False, doing nothing, when no
  // StopOn names `signal`, a stop came already, or an EndingAtOnce lives
  // (an alert takes its own keys then). Never ends the process.
  static bool StopAsIf(int signal);
  // Whether StopAsIf(signal) would stop now, leaving an EndingAtOnce
  // aside: for a display that says the key is there only while it is.
  static bool CanStopAsIf(int signal);

  // Blocks the StopOn signals in the calling thread. Every thread the kits
  // start calls it first, so that a stop is taken by a thread of the
  // caller's, the one doing the work: the kernel hands a signal to a
  // running thread that does not block it at once, where a sleeping one
  // would first have to be scheduled while the work went on.
  static void BlockStops();

  // While one lives (an alert waits for its answer: nothing is under way
  // to be stopped), every signal ends the process.
  class EndingAtOnce {
   public:
    EndingAtOnce();
    ~EndingAtOnce();
    EndingAtOnce(const EndingAtOnce&) = delete;
    EndingAtOnce& operator=(const EndingAtOnce&) = delete;
  };
};

}  // namespace BPrivate
