// BWindow: a looper with a frame on screen and a tree of views.
//
// Showing is counted: each Hide needs a Show to undo it, and a new
// window counts as hidden once. Its thread is started by the first Show
// only, so a window that is built and thrown away never runs. Frame()
// reads the display's idea of the window, so it follows moves made by
// the user or the window manager.
#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <memory>
#include <string>
#include <vector>

class BView;

namespace BPrivate {
struct WindowModel;
}

class BWindow : public BLooper {
 public:
  BWindow(BRect frame, const char* title, window_type type, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  ~BWindow() override;  // deletes the views

  virtual void Show();
  virtual void Hide();
  bool IsHidden() const;

  // Left-top corner of the content area and its inclusive extent, in
  // screen coordinates.
  BRect Frame() const;
  BRect Bounds() const;
  // Ignored for a point that is not finite or that would put any edge of
  // the frame beyond what a display can address (±32767, X's 16-bit
  // window coordinates): such a point comes from bad data, not from a
  // place the user could have left the window. Off the screen but
  // within that range is allowed.
  void MoveTo(BPoint leftTop);
  void MoveTo(float x, float y);

  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
  BView* ChildAt(int32 index) const;

  uint32 Flags() const { return fFlags; }
  uint32 Workspaces() const { return fWorkspaces; }

  void Quit() override;

 private:
  friend class BView;
  // Called by a view of this window when it looks different.
  void ViewChanged(BView* view);
  // Renumbers the model's views after the tree changed; the view's slot.
  int32 AttachView(BView* view);
  // Marks the model closed and tells the display, once.
  void CloseModel();

  std::string fTitle;
  window_type fType;
  uint32 fFlags;
  uint32 fWorkspaces;
  std::vector<BView*> fChildren;
  std::shared_ptr<BPrivate::WindowModel> fModel;
  int32 fShowLevel = 1;  // hidden while positive, as on the platform
  bool fStarted = false;
};
