// BView: a node of a window's view tree.
//
// A view knows its parent and its window; once attached, every change is
// described to the window, which copies it into the display's model. The
// tree is only changed on the window's thread once it is shown (or with
// the window locked).
#include <View.h>

#include <StatusBar.h>
#include <StringView.h>
#include <Window.h>

#include "interface/WindowModel.h"

#include <algorithm>

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name),
      fFrame(frame),
      fResizingMode(resizingMode),
      fFlags(flags) {}

BView::~BView() {
  // Leaves the owner's list first, so that neither the parent nor the window keeps a pointer to a
  // deleted view.
  if (fParent != nullptr) {
    fParent->RemoveChild(this);
  } else if (fWindow != nullptr) {
    fWindow->RemoveChild(this);
  }
  // With both pointers cleared, a child's destructor skips RemoveChild, which would otherwise
  // erase from fChildren while this loop walks it.
  for (BView* child : fChildren) {
    child->fParent = nullptr;
    child->fWindow = nullptr;
    delete child;
  }
}

void BView::AddChild(BView* child, BView* before) {
  // A refused child is left as it was and stays with the caller. One that already has an owner
  // must be removed there first.
  if (child == nullptr || child == this || child->fParent != nullptr ||
      child->fWindow != nullptr) {
    return;
  }
  // When `before` is not among the children, find returns end() and the child is appended.
  auto at = std::find(fChildren.begin(), fChildren.end(), before);
  fChildren.insert(before == nullptr ? fChildren.end() : at, child);
  child->fParent = this;
  if (fWindow != nullptr) {
    // AttachTo only sets the window pointers down the subtree; AttachView then rebuilds the
    // model's list and gives each view the slot that ViewChanged looks it up by.
    child->AttachTo(fWindow);
    fWindow->AttachView(child);
  }
}

bool BView::RemoveChild(BView* child) {
  auto at = std::find(fChildren.begin(), fChildren.end(), child);
  if (child == nullptr || at == fChildren.end()) return false;
  fChildren.erase(at);
  // The child is not deleted: it goes back to the caller with its own children still attached.
  child->fParent = nullptr;
  BWindow* window = fWindow;
  child->DetachFromWindow();
  // Renumbers the views that remain. If slots 1, 2 and 3 were siblings without children and 2
  // goes, the last one moves to 2.
  if (window != nullptr) window->AttachView(nullptr);
  return true;
}

BView* BView::ChildAt(int32 index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return fChildren[static_cast<size_t>(index)];
}

BRect BView::Bounds() const {
  // A frame of (100, 100, 300, 160) gives (0, 0, 200, 60).
  return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::SetViewColor(rgb_color color) {
  fViewColor = color;
  fHasViewColor = true;
  Invalidate();
}

void BView::SetViewColor(uchar r, uchar g, uchar b, uchar a) {
  SetViewColor(make_color(r, g, b, a));
}

void BView::Invalidate() {
  // Without a window there is nobody to tell; AttachView describes the view in full once it joins
  // one.
  if (fWindow != nullptr) fWindow->ViewChanged(this);
}

void BView::Describe(BPrivate::ViewState* state) const {
  using BPrivate::ViewState;
  // ViewChanged calls this with the model's lock held, so nothing here may call Invalidate, which
  // would lock the same mutex again.
  state->kind = ViewState::kPlain;
  state->name = Name();
  state->hasViewColor = fHasViewColor;
  state->viewColor = fViewColor;
  // The casts also match classes derived from these two, which are then shown as their base kind.
  if (const auto* label = dynamic_cast<const BStringView*>(this)) {
    state->kind = ViewState::kString;
    state->text = label->Text();
  } else if (const auto* bar = dynamic_cast<const BStatusBar*>(this)) {
    state->kind = ViewState::kStatusBar;
    state->text = bar->Text();
    state->label = bar->Label();
    state->trailingLabel = bar->TrailingLabel();
    state->trailingText = bar->TrailingText();
    state->value = bar->CurrentValue();
    state->maxValue = bar->MaxValue();
    state->barColor = bar->BarColor();
  }
}

void BView::AttachTo(BWindow* window) {
  fWindow = window;
  for (BView* child : fChildren) child->AttachTo(window);
}

void BView::DetachFromWindow() {
  fWindow = nullptr;
  fSlot = -1;
  for (BView* child : fChildren) child->DetachFromWindow();
}
