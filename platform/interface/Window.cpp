// BWindow: a looper whose look lives in a model that the display draws.
//
// The window's side writes the model under `model->lock` and wakes the
// display only when it finds the model clean, so a flood of changes costs
// one wake-up per frame drawn. The view tree itself is touched only on the
// window's thread once shown, or by a thread holding the window's lock.
#include <Window.h>

#include <AppDefs.h>
#include <Message.h>
#include <View.h>

#include "interface/Display.h"
#include "interface/WindowModel.h"
#include "support/Timeline.h"

#include <algorithm>
#include <functional>

using BPrivate::TheDisplay;
using BPrivate::ViewState;
using BPrivate::WindowModel;

namespace {

// Sets `dirty` with the model locked; true when it was clean, so the
// caller (after unlocking) must wake the display.
bool MarkDirty(WindowModel& model) { return !model.dirty.exchange(true); }

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type,
                 uint32 flags, uint32 workspace)
    : BLooper(title),
      fTitle(title != nullptr ? title : ""),
      fType(type),
      fFlags(flags),
      fWorkspaces(workspace),
      fModel(std::make_shared<WindowModel>()) {
  fModel->title = fTitle;
  fModel->type = type;
  fModel->flags = flags;
  fModel->frame = frame;
  // Runs on the display's thread, which must never wait on this queue.
  fModel->requestClose = [this] {
    PostMessageNoWait(new BMessage(B_QUIT_REQUESTED));
  };
  TheDisplay().AddWindow(fModel);
}

BWindow::~BWindow() {
  CloseModel();
  for (BView* child : fChildren) {
    child->DetachFromWindow();
    delete child;
  }
}

void BWindow::Show() {
  const bool locked = Lock();
  bool wake = false;
  if (--fShowLevel == 0) {
    std::lock_guard<std::mutex> hold(fModel->lock);
    fModel->visible = true;
    wake = MarkDirty(*fModel);
  }
  const bool start = !fStarted;
  fStarted = true;
  if (locked) Unlock();
  if (wake) TheDisplay().WindowChanged(fModel.get());
  if (start) {
    BPrivate::NoteLandmark("window shown", fTitle.c_str());
    Run();
  }
}

void BWindow::Hide() {
  const bool locked = Lock();
  bool wake = false;
  if (++fShowLevel == 1) {
    BPrivate::NoteLandmark("window hidden", fTitle.c_str());
    std::lock_guard<std::mutex> hold(fModel->lock);
    fModel->visible = false;
    wake = MarkDirty(*fModel);
  }
  if (locked) Unlock();
  if (wake) TheDisplay().WindowChanged(fModel.get());
}

bool BWindow::IsHidden() const { return fShowLevel > 0; }

BRect BWindow::Frame() const {
  std::lock_guard<std::mutex> hold(fModel->lock);
  return fModel->frame;
}

BRect BWindow::Bounds() const {
  const BRect frame = Frame();
  return BRect(0, 0, frame.Width(), frame.Height());
}

namespace {

constexpr float kCoordinateLimit = 32767.0f;

bool WithinCoordinates(float low, float high) {
  // Also false for NaN, which fails every comparison.
  return low >= -kCoordinateLimit && high <= kCoordinateLimit;
}

}  // namespace

void BWindow::MoveTo(BPoint leftTop) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(fModel->lock);
    const BRect& frame = fModel->frame;
    if (!WithinCoordinates(leftTop.x, leftTop.x + frame.Width()) ||
        !WithinCoordinates(leftTop.y, leftTop.y + frame.Height()))
      return;
    fModel->frame.OffsetTo(leftTop);
    wake = MarkDirty(*fModel);
  }
  if (wake) TheDisplay().WindowChanged(fModel.get());
}

void BWindow::MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }

void BWindow::AddChild(BView* child, BView* before) {
  if (child == nullptr || child->fParent != nullptr ||
      child->fWindow != nullptr) {
    return;
  }
  auto at = std::find(fChildren.begin(), fChildren.end(), before);
  fChildren.insert(before == nullptr ? fChildren.end() : at, child);
  child->AttachTo(this);
  AttachView(child);
}

bool BWindow::RemoveChild(BView* child) {
  auto at = std::find(fChildren.begin(), fChildren.end(), child);
  if (child == nullptr || at == fChildren.end()) return false;
  fChildren.erase(at);
  child->DetachFromWindow();
  AttachView(nullptr);
  return true;
}

BView* BWindow::ChildAt(int32 index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return fChildren[static_cast<size_t>(index)];
}

void BWindow::Quit() {
  CloseModel();
  BLooper::Quit();
}

void BWindow::CloseModel() {
  {
    std::lock_guard<std::mutex> hold(fModel->lock);
    if (fModel->closed) return;
    fModel->closed = true;
    fModel->visible = false;
    fModel->requestClose = nullptr;
    fModel->dirty = true;
  }
  // Always told, dirty or not: the display must learn that the model is
  // gone even when it has not drawn the last change yet.
  TheDisplay().WindowChanged(fModel.get());
}

void BWindow::ViewChanged(BView* view) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(fModel->lock);
    const auto slot = static_cast<size_t>(view->fSlot);
    if (view->fSlot < 0 || slot >= fModel->views.size()) return;
    // Describe leaves `parent` and `frame`, which only the tree sets.
    view->Describe(&fModel->views[slot]);
    wake = MarkDirty(*fModel);
  }
  if (wake) TheDisplay().WindowChanged(fModel.get());
}

int32 BWindow::AttachView(BView* view) {
  // The tree changed: renumber every view in tree order, parents first,
  // with frames in the window's coordinates.
  std::vector<ViewState> views;
  std::function<void(BView*, int32, BPoint)> collect =
      [&](BView* node, int32 parent, BPoint origin) {
        BRect frame = node->Frame();
        frame.OffsetBy(origin.x, origin.y);
        node->fSlot = static_cast<int32>(views.size());
        ViewState& state = views.emplace_back();
        node->Describe(&state);
        state.parent = parent;
        state.frame = frame;
        const int32 slot = node->fSlot;
        for (BView* child : node->fChildren)
          collect(child, slot, frame.LeftTop());
      };
  for (BView* child : fChildren) collect(child, -1, BPoint(0, 0));
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(fModel->lock);
    fModel->views = std::move(views);
    wake = MarkDirty(*fModel);
  }
  if (wake) TheDisplay().WindowChanged(fModel.get());
  return view != nullptr ? view->fSlot : -1;
}
