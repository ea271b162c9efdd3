/*
 * Runs the blocking XOpenDisplay on a detached thread and waits for it no longer than the bound.
 * Caller and thread share an Attempt, whose lock settles who gets the connection: the thread hands
 * it over while the caller still waits, and closes it otherwise. Failures come back as one
 * translated line.
 */
#include "display/x11/X11Connect.h"
#include "support/Translation.h"

#include "kernel/FatalSignals.h"
#include "support/SafeText.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace BPrivate {
namespace {

// Shared by the caller and the connecting thread, which may outlive the
// caller's wait.
struct Attempt {
  std::mutex lock;
  std::condition_variable answered;
  // At most one of done and abandoned is ever set, each under the lock, so a connection has one
  // owner.
  bool done = false;
  bool abandoned = false;
  ::Display* display = nullptr;
};

void Connect(const std::shared_ptr<Attempt>& attempt) {
  FatalSignals::BlockStops();
  ::Display* display = XOpenDisplay(nullptr);
  {
    std::lock_guard<std::mutex> hold(attempt->lock);
    if (!attempt->abandoned) {
      attempt->display = display;
      attempt->done = true;
      attempt->answered.notify_one();
      return;
    }
  }
  if (display != nullptr) XCloseDisplay(display);
}

std::string ServerName() {
  const char* name = XDisplayName(nullptr);
  return "'" + Printable(name != nullptr ? name : "") + "'";
}

}  // namespace

std::string NoAnswerWithin(std::chrono::seconds bound) {
  const long seconds = static_cast<long>(bound.count());
  return Formatted(ngettext("the X server %s did not answer within %ld second",
                            "the X server %s did not answer within %ld seconds",
                            static_cast<unsigned long>(seconds)),
                   ServerName(), seconds);
}

::Display* ConnectWithin(std::chrono::seconds bound, std::string* error,
                         bool* fault) {
  *fault = true;
  std::shared_ptr<Attempt> attempt;
  try {
    attempt = std::make_shared<Attempt>();
    // The thread holds its own copy of the pointer, so the Attempt outlives an early return here.
    std::thread(Connect, attempt).detach();
  } catch (const std::system_error& failure) {
    *error = Formatted(_("cannot start a thread to connect to the X server: %s"),
                       failure.code().message());
    return nullptr;
  } catch (const std::bad_alloc&) {
    *error = _("cannot connect to the X server: out of memory");
    return nullptr;
  }
  std::unique_lock<std::mutex> hold(attempt->lock);
  // The predicate also catches an answer that came before the wait began. After a timeout the lock
  // is held again, so no handover can slip in before the mark.
  if (!attempt->answered.wait_for(hold, bound, [&] { return attempt->done; })) {
    attempt->abandoned = true;
    *error = NoAnswerWithin(bound);
    return nullptr;
  }
  // On success fault stays true; it has meaning only beside a null result.
  if (attempt->display == nullptr) {
    *fault = false;
    *error = Formatted(_("cannot connect to the X server %s"), ServerName());
  }
  return attempt->display;
}

}  // namespace BPrivate
