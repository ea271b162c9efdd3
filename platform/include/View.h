// BView: a rectangle in its parent's coordinates that draws itself.
//
// A view belongs to its parent view or window, which deletes it. Once
// its window is shown, a view is touched only on the window's thread (or
// with the window locked); every change is described to the display,
// which redraws at its own frame rate.
#pragma once

#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <vector>

class BWindow;

namespace BPrivate {
struct ViewState;
}

class BView : public BHandler {
 public:
  BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
  ~BView() override;  // deletes the children

  // Appends `child` (or inserts it before `before`); the view takes it.
  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  BView* Parent() const { return fParent; }
  int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
  BView* ChildAt(int32 index) const;

  BRect Frame() const { return fFrame; }  // in the parent's coordinates
  BRect Bounds() const;                   // in the view's own
  uint32 ResizingMode() const { return fResizingMode; }
  uint32 Flags() const { return fFlags; }

  void SetViewColor(rgb_color color);
  void SetViewColor(uchar r, uchar g, uchar b, uchar a = 255);

 protected:
  // Tells the display that this view looks different now.
  void Invalidate();

 private:
  friend class BWindow;
  // How the view looks, for the display. The kit knows its own kinds of
  // view (labels, status bars); anything else is a plain view.
  void Describe(BPrivate::ViewState* state) const;
  void AttachTo(BWindow* window);
  void DetachFromWindow();

  BRect fFrame;
  uint32 fResizingMode;
  uint32 fFlags;
  rgb_color fViewColor{255, 255, 255, 255};
  bool fHasViewColor = false;
  BView* fParent = nullptr;
  BWindow* fWindow = nullptr;
  int32 fSlot = -1;  // the view's place in its window's model
  std::vector<BView*> fChildren;
};
