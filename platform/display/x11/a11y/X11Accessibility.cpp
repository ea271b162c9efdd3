/*
 * Carries alert and window states from the display thread to the module's thread, and requests
 * back. X11Accessibility keeps in fTold what it last told and passes on only changes, through an
 * AccessibleChannel whose one mutex guards both queues, the waker and the stop flag. Start shares
 * the channel with a thread that loads the module and runs its entry; the destructor stops the
 * channel first and then waits a bounded time for that thread.
 */
#include "display/x11/a11y/X11Accessibility.h"

#include "app/ApplicationIdentity.h"
#include "support/ProgramName.h"
#include "display/WakeEvent.h"
#include "display/x11/X11Identity.h"
#include "display/x11/a11y/BusChoice.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace BPrivate {

// The queue between the display thread and the module's thread.
class AccessibleChannel final : public AccessibleHost {
 public:
  AccessibleChannel(BusChoice bus, std::string name, int wakeFd)
      : fBus(std::move(bus)), fName(std::move(name)), fWakeFd(wakeFd) {}

  std::string ApplicationName() const override { return fName; }
  std::string KnownBusAddress() const override {
    // At most one of this and SessionBusAddress is non-empty, as fBus.kind picks.
    return fBus.kind == BusChoice::kKnown ? fBus.address : "";
  }
  std::string SessionBusAddress() const override {
    return fBus.kind == BusChoice::kAskSession ? fBus.address : "";
  }
  void SetWaker(std::function<void()> wake) override {
    std::lock_guard<std::mutex> hold(fLock);
    fWake = std::move(wake);
    // Notes told, or a stop made, before there was a waker woke nobody; this call makes up for
    // them.
    if (!fNotes.empty() || fStopping) fWake();
  }
  std::vector<AccessibleNote> TakeNotes() override {
    std::lock_guard<std::mutex> hold(fLock);
    std::vector<AccessibleNote> notes;
    // The swap empties the queue in one short step, so Tell on the display thread is hardly held
    // up by the lock.
    notes.swap(fNotes);
    return notes;
  }
  bool Stopping() const override {
    std::lock_guard<std::mutex> hold(fLock);
    return fStopping;
  }
  void Ask(const AccessibleRequest& request) override {
    {
      std::lock_guard<std::mutex> hold(fLock);
      if (fStopping) return;
      fRequests.push_back(request);
    }
    // Signalled after the request is queued, so the woken thread finds it, and outside the lock,
    // so that thread does not run into it.
    WakeEvent::Signal(fWakeFd);
  }

  // The display thread's side.
  void Tell(AccessibleNote note) {
    std::lock_guard<std::mutex> hold(fLock);
    fNotes.push_back(std::move(note));
    // The waker runs with fLock held, and the mutex is not recursive: a waker that called back
    // into this channel would deadlock.
    if (fWake) fWake();
  }
  std::vector<AccessibleRequest> TakeRequests() {
    std::lock_guard<std::mutex> hold(fLock);
    std::vector<AccessibleRequest> requests;
    requests.swap(fRequests);
    return requests;
  }
  void Stop() {
    std::lock_guard<std::mutex> hold(fLock);
    fStopping = true;
    // Notes not yet taken are dropped, since only the stop matters now. The flag is set before the
    // wake, so a woken module sees Stopping() true.
    fNotes.clear();
    if (fWake) fWake();
  }

 private:
  const BusChoice fBus;
  const std::string fName;
  const int fWakeFd;
  mutable std::mutex fLock;
  std::function<void()> fWake;
  std::vector<AccessibleNote> fNotes;
  std::vector<AccessibleRequest> fRequests;
  bool fStopping = false;
};

namespace {

// How long the display's end waits for the module to leave the bus. A
// bus that hangs does not hold the process: past this the thread is
// left to the process's exit (it holds only the channel, which it
// shares).
constexpr std::chrono::seconds kLeaveBound{2};

// The module beside the one that holds this code; null when it is not
// there or does not load, which only leaves the display off the bus.
AccessibleModuleEntry LoadModule() {
  Dl_info self{};
  // The address of this very function leads dladdr to the file that holds it. A name without a
  // slash gives no folder, and dlopen would search the library path for a bare file name.
  if (::dladdr(reinterpret_cast<void*>(&LoadModule), &self) == 0 ||
      self.dli_fname == nullptr || std::strchr(self.dli_fname, '/') == nullptr)
    return nullptr;
  std::string path = self.dli_fname;
  path.erase(path.rfind('/') + 1);
  path += kAccessibleModuleFile;
  // RTLD_NOW makes a missing symbol fail here, as a null handle, and not at some later call.
  // RTLD_LOCAL keeps the module's symbols out of the lookups of libraries loaded afterwards.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<AccessibleModuleEntry>(
      ::dlsym(module, kAccessibleModuleEntry));
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    // Skipped so that no doubled space is left: "a", "", "b" gives "a b".
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

}  // namespace

AccessibleNote WindowNote(uint64_t id, const WindowSnapshot& state) {
  AccessibleNote note;
  note.id = id;
  // A hidden window counts as gone just like a closed one. Window() then forgets it, so it is told
  // in full when it shows again.
  note.kind = state.visible && !state.closed ? AccessibleNote::kWindow
                                             : AccessibleNote::kGone;
  if (note.kind == AccessibleNote::kGone) return note;
  note.title = state.title;
  for (const ViewState& view : state.views) {
    if (view.kind == ViewState::kString) {
      // The first status bar is the one told; later ones are passed over.
      note.labels.push_back(view.text);
    } else if (view.kind == ViewState::kStatusBar && !note.hasBar) {
      note.hasBar = true;
      note.barText = Joined(
          {view.label, view.text, view.trailingLabel, view.trailingText});
      note.barValue = view.value;
      note.barMax = view.maxValue;
    }
  }
  return note;
}

std::unique_ptr<X11Accessibility> X11Accessibility::Start(void* display,
                                                          int wakeFd) {
  BusChoice bus = ChooseBus(GatherBusFacts(display));
  if (bus.kind == BusChoice::kNone) return nullptr;
  WindowClass names =
      ClassFor(ApplicationSignature(), ProgramName());
  auto channel = std::make_shared<AccessibleChannel>(
      std::move(bus), names.className, wakeFd);
  std::unique_ptr<X11Accessibility> access(new X11Accessibility(channel));
  auto done = std::make_shared<std::promise<void>>();
  access->fDone = done->get_future();
  try {
    // The thread holds its own references to the channel and the promise and none to `access`, so
    // it can outlive the object when the destructor detaches it.
    access->fThread = std::thread([channel, done] {
      // Loading the module maps ATK, GLib and D-Bus: here, beside the
      // display thread, so that the first alert never waits for it.
      if (AccessibleModuleEntry entry = LoadModule()) entry(*channel);
      // Reached also when the module did not load, so that the destructor joins at once and does
      // not wait out its bound.
      done->set_value();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the display goes on without the bus.
    return nullptr;
  }
  return access;
}

X11Accessibility::X11Accessibility(std::shared_ptr<AccessibleChannel> channel)
    : fChannel(std::move(channel)) {}

X11Accessibility::~X11Accessibility() {
  fChannel->Stop();
  // Not joinable when the thread could not be started and Start drops the object.
  if (!fThread.joinable()) return;
  // std::thread has no timed join, so the future stands in for one: once it is ready the thread
  // has nothing left to do but end, and join returns promptly.
  if (fDone.wait_for(kLeaveBound) == std::future_status::ready)
    fThread.join();
  else
    fThread.detach();
}

void X11Accessibility::Tell(AccessibleNote note) {
  fChannel->Tell(std::move(note));
}

void X11Accessibility::Alert(uint64_t id, const std::string& title,
                             const std::string& text,
                             const std::vector<std::string>& buttons,
                             int32_t focus, bool active) {
  auto told = fTold.find(id);
  if (told != fTold.end() && told->second.focus == focus &&
      told->second.active == active)
    return;
  AccessibleNote note;
  note.kind = AccessibleNote::kAlert;
  note.id = id;
  note.title = title;
  note.text = text;
  note.buttons = buttons;
  note.focus = focus;
  note.active = active;
  // Copied before the move below empties `note`.
  fTold[id] = note;
  Tell(std::move(note));
}

void X11Accessibility::Window(uint64_t id, const WindowSnapshot& state) {
  AccessibleNote note = WindowNote(id, state);
  if (note.kind == AccessibleNote::kGone) {
    Gone(id);
    return;
  }
  // Alerts and windows share fTold, so their ids must not overlap.
  auto told = fTold.find(id);
  if (told != fTold.end() && told->second.title == note.title &&
      told->second.labels == note.labels &&
      told->second.hasBar == note.hasBar &&
      told->second.barText == note.barText &&
      told->second.barValue == note.barValue &&
      told->second.barMax == note.barMax)
    return;
  fTold[id] = note;
  Tell(std::move(note));
}

void X11Accessibility::Gone(uint64_t id) {
  // An id never told, or gone already, stops here: a window that stays hidden over many snapshots
  // yields one kGone note, not one for each.
  if (fTold.erase(id) == 0) return;
  AccessibleNote note;
  note.kind = AccessibleNote::kGone;
  note.id = id;
  Tell(std::move(note));
}

std::vector<AccessibleRequest> X11Accessibility::TakeRequests() {
  return fChannel->TakeRequests();
}

}  // namespace BPrivate
