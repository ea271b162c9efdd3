#include "display/DisplayLoop.h"
#include "support/Translation.h"

#include "display/Displays.h"
#include "kernel/FatalSignals.h"
#include "support/Timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace BPrivate {
namespace {

using Clock = std::chrono::steady_clock;

// The display thread: runs one backend until the queue is stopped.
class Runner {
 public:
  Runner(DisplayBackend& backend, RequestQueue& queue, Clock::duration frame)
      : fBackend(backend),
        fQueue(queue),
        fFrame(frame),
        fLastFrame(Clock::now() - frame) {}

  void Run() {
    bool inputReady = false;
    while (HandleRequests()) {
      fBackend.Woken();
      if (inputReady || fBackend.HasQueuedInput()) fBackend.ReadInput();
      if (!fChanged.empty() && Clock::now() - fLastFrame >= fFrame)
        DrawFrame();
      fBackend.Flush();
      // Input read while painting is already queued: poll would not see it.
      inputReady = false;
      if (fBackend.HasQueuedInput()) continue;
      pollfd fds[2] = {{fQueue.WakeFd(), POLLIN, 0},
                       {fBackend.InputFd(), POLLIN, 0}};
      while (poll(fds, 2, PollTimeout()) < 0 && errno == EINTR) {
      }
      inputReady = fds[1].fd >= 0 && fds[1].revents != 0;
    }
    // A change told just before the stop (a window closed as the
    // program ends) is still drawn: a terminal of plain lines writes a
    // window's last state only then.
    if (!fChanged.empty()) DrawFrame();
    fBackend.Flush();
  }

 private:
  // False once the queue was stopped; alerts still queued then answer -1.
  bool HandleRequests() {
    bool stopping = false;
    for (DisplayRequest& request : fQueue.Take(&stopping)) {
      if (stopping && request.kind == DisplayRequest::kAlert) {
        request.answer.set_value(-1);
        continue;
      }
      Handle(request);
    }
    return !stopping;
  }

  void Handle(DisplayRequest& request) {
    switch (request.kind) {
      case DisplayRequest::kAddWindow: {
        WindowModel* key = request.model.get();
        fWindows[key] = std::move(request.model);
        fChanged.insert(key);
        break;
      }
      case DisplayRequest::kWindowChanged:
        if (fWindows.count(request.changed) != 0)
          fChanged.insert(request.changed);
        break;
      case DisplayRequest::kAlert:
        fBackend.StartAlert(request.alert, std::move(request.answer));
        break;
      case DisplayRequest::kBeep: fBackend.Beep(); break;
    }
  }

  void DrawFrame() {
    std::unordered_set<WindowModel*> changed;
    changed.swap(fChanged);
    for (WindowModel* key : changed) {
      auto found = fWindows.find(key);
      if (found == fWindows.end()) continue;
      const WindowSnapshot state = WindowSnapshot::Take(*found->second);
      fBackend.Paint(found->second, state);
      if (state.closed) fWindows.erase(found);
    }
    fBackend.FrameDone();
    fLastFrame = Clock::now();
  }

  int PollTimeout() const {
    if (fChanged.empty()) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(
        fLastFrame + fFrame - Clock::now());
    return static_cast<int>(std::max<long>(0, left.count()));
  }

  DisplayBackend& fBackend;
  RequestQueue& fQueue;
  const Clock::duration fFrame;
  std::unordered_map<WindowModel*, std::shared_ptr<WindowModel>> fWindows;
  std::unordered_set<WindowModel*> fChanged;  // to copy at the next frame
  Clock::time_point fLastFrame;
};

}  // namespace

std::unique_ptr<DisplayLoop> DisplayLoop::Make(int framesPerSecond,
                                               std::string* error) {
  auto queue = std::make_unique<RequestQueue>();
  if (!queue->IsValid()) {
    // Without its wake-up the display thread would never hear of an
    // alert, and RunAlert would wait for ever.
    *error = Formatted(_("cannot make the display's wake-up: %s"),
                       std::strerror(errno));
    return nullptr;
  }
  return std::unique_ptr<DisplayLoop>(new DisplayLoop(
      std::chrono::microseconds(1000000 / framesPerSecond), std::move(queue)));
}

DisplayLoop::DisplayLoop(std::chrono::microseconds frame,
                         std::unique_ptr<RequestQueue> queue)
    : fFrame(frame), fQueue(std::move(queue)) {}

DisplayLoop::~DisplayLoop() {
  fQueue->Stop();
  if (!fThread.joinable()) return;
  // Should the process end from the display thread itself (an exit()
  // there runs the static destructors on it), the thread cannot wait for
  // itself. A lost X server no longer does that: X11Context marks the
  // connection lost instead of letting Xlib exit.
  if (fThread.get_id() == std::this_thread::get_id()) {
    fThread.detach();
    return;
  }
  fThread.join();
}

bool DisplayLoop::Start(std::unique_ptr<DisplayBackend> backend,
                        std::string* error) try {
  fThread = std::thread([this, owned = std::move(backend)]() mutable {
    FatalSignals::BlockStops();
    std::string failure;
    try {
      Runner runner(*owned, *fQueue, fFrame);
      runner.Run();
      // The backend goes first: its windows hold the models the runner
      // drops after it.
      owned.reset();
      return;
    } catch (const std::bad_alloc&) {
      failure = _("out of memory");
    } catch (const std::system_error& thrown) {
      failure = thrown.code().message();
    }
    // Memory or a resource ran out on this thread: the backend gives back
    // what it changed (the terminal's modes) and answers its alert -1,
    // and so does every request still queued or pushed from now on, so
    // that no caller waits for a display that is gone.
    owned.reset();
    fQueue->Stop();
    bool stopping;
    for (DisplayRequest& request : fQueue->Take(&stopping))
      if (request.kind == DisplayRequest::kAlert) request.answer.set_value(-1);
    std::fprintf(stderr, "%s%s\n", ErrorPrefix().c_str(),
                 Formatted(_("the display stopped: %s"), failure).c_str());
  });
  return true;
} catch (const std::system_error& failure) {
  *error = Formatted(_("cannot start the display's thread: %s"),
                     failure.code().message());
  return false;
} catch (const std::bad_alloc&) {
  *error = _("cannot start the display's thread: out of memory");
  return false;
}

void DisplayLoop::Push(DisplayRequest request) {
  fQueue->Push(std::move(request));
}

void DisplayLoop::AddWindow(std::shared_ptr<WindowModel> model) {
  DisplayRequest request;
  request.kind = DisplayRequest::kAddWindow;
  request.model = std::move(model);
  Push(std::move(request));
}

void DisplayLoop::WindowChanged(WindowModel* model) {
  DisplayRequest request;
  request.kind = DisplayRequest::kWindowChanged;
  request.changed = model;
  Push(std::move(request));
}

int32 DisplayLoop::RunAlert(const AlertModel& alert) {
  if (alert.buttons.empty()) return -1;
  DisplayRequest request;
  request.kind = DisplayRequest::kAlert;
  request.alert = alert;
  std::future<int32> answer = request.answer.get_future();
  NoteLandmark("alert asked");
  // A refused push (the display stopping) has answered -1 already.
  Push(std::move(request));
  // A resize is the display thread's to take. This thread only waits,
  // in a futex the sanitizers cannot interrupt: taken here, the resize's
  // handler would wait for the answer under ThreadSanitizer, and an alert
  // waiting for a larger terminal would wait for ever.
  sigset_t resize, before;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, &before);
  const int32 chosen = answer.get();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  NoteLandmark("alert answered");
  return chosen;
}

void DisplayLoop::Beep() {
  DisplayRequest request;
  request.kind = DisplayRequest::kBeep;
  Push(std::move(request));
}

}  // namespace BPrivate
