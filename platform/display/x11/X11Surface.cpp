/*
 * Keeps an X window and an off-screen buffer of the same size. The constructor creates the window,
 * describes it to the window manager and then makes the buffer. Redraw has Paint fill the buffer
 * through an X11Painter and Present copy it to the window, so an expose needs just the copy.
 * fFlags and fDialog decide which functions, decorations and size limits are announced.
 */
#include "display/x11/X11Surface.h"

#include "display/x11/X11Identity.h"

#include <InterfaceDefs.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace BPrivate {

namespace {

// The window manager hints of the Motif toolkit, which most window
// managers still read to leave out buttons and functions.
constexpr unsigned long kMwmHintsFunctions = 1L << 0;
// Set in the property's first field, this bit says that the decorations field counts, as the one
// above does for the functions field.
constexpr unsigned long kMwmHintsDecorations = 1L << 1;
// Functions and decorations number their bits differently: resizing is bit 1 here but bit 2 among
// the decorations, so the two sets must not be mixed.
constexpr unsigned long kMwmFuncResize = 1L << 1;
constexpr unsigned long kMwmFuncMove = 1L << 2;
constexpr unsigned long kMwmFuncMinimize = 1L << 3;
constexpr unsigned long kMwmFuncMaximize = 1L << 4;
constexpr unsigned long kMwmFuncClose = 1L << 5;
constexpr unsigned long kMwmDecorBorder = 1L << 1;
constexpr unsigned long kMwmDecorResizeH = 1L << 2;
constexpr unsigned long kMwmDecorTitle = 1L << 3;
constexpr unsigned long kMwmDecorMenu = 1L << 4;
constexpr unsigned long kMwmDecorMinimize = 1L << 5;
constexpr unsigned long kMwmDecorMaximize = 1L << 6;

bool FixedWidth(uint32 flags) {
  return (flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) != 0;
}
bool FixedHeight(uint32 flags) {
  return (flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) != 0;
}

}  // namespace

// Width and height are at least 1 because X refuses windows and pixmaps of size zero. The window
// is not mapped here, so its properties are in place before a window manager first reads them.
X11Surface::X11Surface(X11Context& context, const PixelRect& frame,
                       window_type type, uint32 flags)
    : fContext(context),
      fWidth(std::max(1, frame.width)),
      fHeight(std::max(1, frame.height)),
      fFlags(flags),
      fDialog(type == B_MODAL_WINDOW) {
  ::Display* display = Connection();
  XSetWindowAttributes attributes{};
  // The server fills newly exposed areas with this colour until the buffer is copied over them.
  attributes.background_pixel = fContext.ColorFor(kPanelColor).pixel;
  // StructureNotifyMask brings the configure, reparent, map and unmap events that X11Server passes
  // on. An event type left out of this mask would not reach its handler, except client messages,
  // which need no mask.
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask |
                          ButtonPressMask | ButtonReleaseMask;
  fWindow = XCreateWindow(display, fContext.Root(), frame.x, frame.y,
                          static_cast<unsigned>(fWidth),
                          static_cast<unsigned>(fHeight), 0, fContext.Depth(),
                          InputOutput, fContext.GetVisual(),
                          CWBackPixel | CWEventMask, &attributes);

  const X11Atoms& atoms = fContext.Atoms();
  // Taking part in WM_DELETE_WINDOW makes a close arrive as a client message for OnClientMessage;
  // otherwise the window manager may cut the whole connection.
  Atom protocols[] = {atoms.wmDeleteWindow};
  XSetWMProtocols(display, fWindow, protocols, 1);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  // Tells the window manager that the window wants the keyboard focus from it.
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(display, fWindow, &hints);
  SetIdentity(fContext, fWindow);
  Atom kind =
      fDialog ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
  XChangeProperty(display, fWindow, atoms.netWmWindowType, XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&kind), 1);
  SetFunctions();
  SetSizeHints(frame.x, frame.y);
  MakeBuffer();
}

X11Surface::~X11Surface() {
  FreeBuffer();
  XDestroyWindow(Connection(), fWindow);
}

void X11Surface::SetTitle(const std::string& title) {
  ::Display* display = Connection();
  const X11Atoms& atoms = fContext.Atoms();
  auto bytes = reinterpret_cast<const unsigned char*>(title.data());
  // Format 8, so the length is in bytes, without the terminator.
  XChangeProperty(display, fWindow, atoms.netWmName, atoms.utf8String, 8,
                  PropModeReplace, bytes, static_cast<int>(title.size()));
  // WM_NAME for window managers that know only the old property: as
  // STRING when Latin-1 can hold it, else as compound text.
  XTextProperty property{};
  char* list[] = {const_cast<char*>(title.c_str())};
  // A negative result is an error. A positive one counts characters that could not be converted;
  // the property is usable all the same, so it is accepted.
  if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle,
                                  &property) >= Success) {
    XSetWMName(display, fWindow, &property);
    XFree(property.value);
  }
}

void X11Surface::SetFunctions() {
  const uint32 flags = fFlags;
  ::Display* display = Connection();
  const X11Atoms& atoms = fContext.Atoms();
  // A window fixed in just one direction still counts as resizable; SetSizeHints holds the fixed
  // side.
  bool resizable = !(FixedWidth(flags) && FixedHeight(flags)) && !fDialog;
  bool movable = (flags & B_NOT_MOVABLE) == 0;
  bool closable = (flags & B_NOT_CLOSABLE) == 0;
  // Zooming changes the size, so a window that cannot be resized cannot be zoomed either.
  bool zoomable = (flags & B_NOT_ZOOMABLE) == 0 && resizable;
  bool minimizable = (flags & B_NOT_MINIMIZABLE) == 0 && !fDialog;

  unsigned long functions = 0;
  unsigned long decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
  // What is allowed is told twice, as Motif bits and as this list of _NET_WM actions, and the two
  // have to agree. Border, title and menu stay whatever the flags say.
  std::vector<Atom> actions;
  if (movable) {
    functions |= kMwmFuncMove;
    actions.push_back(atoms.netWmActionMove);
  }
  if (resizable) {
    functions |= kMwmFuncResize;
    decorations |= kMwmDecorResizeH;
    actions.push_back(atoms.netWmActionResize);
  }
  if (minimizable) {
    functions |= kMwmFuncMinimize;
    decorations |= kMwmDecorMinimize;
    actions.push_back(atoms.netWmActionMinimize);
  }
  if (zoomable) {
    functions |= kMwmFuncMaximize;
    decorations |= kMwmDecorMaximize;
    actions.push_back(atoms.netWmActionMaximizeHorz);
    actions.push_back(atoms.netWmActionMaximizeVert);
  }
  if (closable) {
    functions |= kMwmFuncClose;
    actions.push_back(atoms.netWmActionClose);
  }
  // Longs again, as format 32 requires. A dialog without flags may be moved and closed: functions
  // 4 + 32 = 36, decorations 2 + 8 + 16 = 26.
  long motif[5] = {static_cast<long>(kMwmHintsFunctions | kMwmHintsDecorations),
                   static_cast<long>(functions),
                   static_cast<long>(decorations), 0, 0};
  XChangeProperty(display, fWindow, atoms.motifWmHints, atoms.motifWmHints, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
  XChangeProperty(display, fWindow, atoms.netWmAllowedActions, XA_ATOM, 32,
                  PropModeReplace,
                  reinterpret_cast<unsigned char*>(actions.data()),
                  static_cast<int>(actions.size()));
}

void X11Surface::SetSizeHints(int x, int y) {
  XSizeHints* hints = XAllocSizeHints();
  // The position is the user's: the window manager puts the window there.
  // Static gravity makes it the content's position, not the frame's.
  hints->flags = USPosition | PPosition | PSize | PWinGravity;
  hints->x = x;
  hints->y = y;
  hints->width = fWidth;
  hints->height = fHeight;
  hints->win_gravity = StaticGravity;
  bool fixedWidth = FixedWidth(fFlags) || fDialog;
  bool fixedHeight = FixedHeight(fFlags) || fDialog;
  if (fixedWidth || fixedHeight) {
    // The flags cover both directions at once, so a free direction needs wide limits of its own.
    // At 300 by 200 with only B_NOT_H_RESIZABLE, the width is held at 300 while the height may go
    // from 1 to 32767.
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = fixedWidth ? fWidth : 1;
    hints->max_width = fixedWidth ? fWidth : 32767;
    hints->min_height = fixedHeight ? fHeight : 1;
    hints->max_height = fixedHeight ? fHeight : 32767;
  }
  XSetWMNormalHints(Connection(), fWindow, hints);
  XFree(hints);
}

void X11Surface::Move(int x, int y) {
  // Rewritten along with the move, so that the position in the hints does not fall behind.
  SetSizeHints(x, y);
  XMoveWindow(Connection(), fWindow, x, y);
}

void X11Surface::MakeBuffer() {
  // The depth must equal the window's, or XCopyArea would fail. The pixels are undefined until
  // something is painted.
  fBuffer = XCreatePixmap(Connection(), fWindow, static_cast<unsigned>(fWidth),
                          static_cast<unsigned>(fHeight),
                          static_cast<unsigned>(fContext.Depth()));
  fDraw = XftDrawCreate(Connection(), fBuffer, fContext.GetVisual(),
                        fContext.GetColormap());
}

void X11Surface::FreeBuffer() {
  // The Xft drawable refers to the pixmap, so it goes first. Clearing both members afterwards lets
  // this be called again without freeing twice.
  if (fDraw != nullptr) XftDrawDestroy(fDraw);
  if (fBuffer != None) XFreePixmap(Connection(), fBuffer);
  fDraw = nullptr;
  fBuffer = None;
}

void X11Surface::Redraw() {
  {
    // The inner block ends the painter before Present, since its destructor takes the clip off the
    // context that Present copies with.
    X11Painter painter(fContext, fBuffer, fDraw, {0, 0, fWidth, fHeight});
    Paint(painter);
  }
  Present();
}

void X11Surface::Present() {
  XCopyArea(Connection(), fBuffer, fWindow, fContext.Gc(), 0, 0,
            static_cast<unsigned>(fWidth), static_cast<unsigned>(fHeight), 0,
            0);
}

XPoint X11Surface::ScreenPosition() const {
  int x = 0, y = 0;
  Window child;
  // A window manager may have put the window inside a frame, where its own position is relative to
  // that frame. Translating its origin to the root gives the place on the screen.
  XTranslateCoordinates(Connection(), fWindow, fContext.Root(), 0, 0, &x, &y,
                        &child);
  return {static_cast<short>(x), static_cast<short>(y)};
}

void X11Surface::OnExpose(const XEvent& event) {
  // The count says how many expose events are still to follow. A run of 2, 1, 0 leads to one copy,
  // which covers the whole window.
  if (event.xexpose.count == 0) Present();
}

void X11Surface::OnClientMessage(const XEvent& event) {
  const X11Atoms& atoms = fContext.Atoms();
  // WM_PROTOCOLS messages serve several protocols; the first data item says which one is meant.
  if (event.xclient.message_type == atoms.wmProtocols &&
      static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow)
    OnCloseRequest();
}

}  // namespace BPrivate
