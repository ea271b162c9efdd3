#include "display/x11/X11Alert.h"

#include "display/x11/AlertIcons.h"
#include "support/SafeText.h"

#include <InterfaceDefs.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace BPrivate {

namespace {

constexpr rgb_color kStripColor{184, 184, 184, 255};
constexpr rgb_color kStripEdge{160, 160, 160, 255};
constexpr rgb_color kButtonPressed{176, 176, 176, 255};
// The keyboard focus: a ring just inside the button's bevel. Its blue
// has a contrast of 8:1 to the face, 6.9:1 to the window, 4.6:1 to a
// pressed face and 3.4:1 to the bevel's shadow (WCAG asks 3:1), and it is
// two units wide, so it scales with the DPI as the frame does.
constexpr rgb_color kFocusRing{0, 0, 229, 255};
constexpr int kFocusRingWidth = 2;

constexpr uint32 kAlertFlags =
    B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE;

// Equal margins on both sides: a screen 1920 wide and an alert of 400 give x = 760. An alert
// larger than the screen gets a negative position and hangs over both edges alike.
PixelRect Centred(const AlertLayout& layout, const X11Context& context) {
  return {(context.ScreenWidth() - layout.width) / 2,
          (context.ScreenHeight() - layout.height) / 2, layout.width,
          layout.height};
}

// The character a key stands for, or 0. Latin-1 keysyms are their code
// points; others carry theirs under 0x01000000; the keypad's digits
// count as digits.
char32_t KeyCharacter(KeySym symbol) {
  if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
    return static_cast<char32_t>('0' + (symbol - XK_KP_0));
  if (symbol == XK_KP_Space) return ' ';
  if (symbol >= 0x20 && symbol < 0x100) return static_cast<char32_t>(symbol);
  // For example 0x010020AC gives 0x20AC. Function and modifier keys lie at 0xFFxx, match none of
  // these ranges and give 0.
  if ((symbol & 0xFF000000) == 0x01000000)
    return static_cast<char32_t>(symbol & 0x00FFFFFF);
  return 0;
}

// The alert key an X key is, if any. The arrows move the way they point:
// in a row laid out right to left, Left goes on to the next button.
bool ToAlertKey(KeySym symbol, unsigned int state, bool rightToLeft,
                AlertKey* key) {
  if (rightToLeft) {
    switch (symbol) {
      case XK_Left: symbol = XK_Right; break;
      case XK_KP_Left: symbol = XK_KP_Right; break;
      case XK_Right: symbol = XK_Left; break;
      case XK_KP_Right: symbol = XK_KP_Left; break;
      default: break;
    }
  }
  switch (symbol) {
    case XK_Return:
    case XK_KP_Enter: *key = {AlertKey::kEnter, 0}; return true;
    case XK_Escape: *key = {AlertKey::kEscape, 0}; return true;
    case XK_Tab:
      *key = {(state & ShiftMask) != 0 ? AlertKey::kPrevious : AlertKey::kNext,
              0};
      return true;
    case XK_ISO_Left_Tab:
    case XK_Left:
    case XK_KP_Left:
    case XK_Up:
    case XK_KP_Up: *key = {AlertKey::kPrevious, 0}; return true;
    case XK_Right:
    case XK_KP_Right:
    case XK_Down:
    case XK_KP_Down: *key = {AlertKey::kNext, 0}; return true;
    default: break;
  }
  // Ctrl and Alt make shortcuts of other programs, not choices.
  if ((state & (ControlMask | Mod1Mask)) != 0) return false;
  const char32_t c = KeyCharacter(symbol);
  if (c == 0) return false;
  *key = {AlertKey::kCharacter, c};
  return true;
}

}  // namespace

// Everything is measured before the window exists, because the window is created at the size the
// layout arrives at.
std::unique_ptr<X11Alert> X11Alert::Make(X11Context& context,
                                         const AlertModel& alert,
                                         std::promise<int32> answer) {
  TextMeasure measure = [&context](std::string_view text) {
    return context.TextWidth(text);
  };
  TextCuts cuts = [&context](std::string_view safe) {
    return context.Fonts().Cuts(safe);
  };
  XftFont* font = context.Font();
  // The line height is the font's own height and 2 pixels between lines: ascent 12 and descent 3
  // give 17.
  AlertLayout layout =
      LayOutAlert(alert, measure, font->ascent + font->descent + 2,
                  context.Scale(), cuts);
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<X11Alert>(
      new X11Alert(context, alert, std::move(layout), std::move(answer)));
}

// The base class is initialised first, so Centred reads the layout before it is moved into
// fLayout. fChoice is built from the fAlert member, which therefore has to stay declared ahead of
// it.
X11Alert::X11Alert(X11Context& context, const AlertModel& alert,
                   AlertLayout layout, std::promise<int32> answer)
    : X11Surface(context, Centred(layout, context), B_MODAL_WINDOW,
                 kAlertFlags),
      fAlert(alert),
      fLayout(std::move(layout)),
      fAnswer(std::move(answer)),
      fChoice(fAlert.buttons) {
  SetTitle(fAlert.title);
  // Published before mapping: the server handles one connection's requests in order, so whoever
  // sees the window mapped also finds the properties.
  Publish();
  Redraw();
  XMapRaised(Connection(), Id());
}

// Without this a caller waiting on an unanswered alert would get a broken promise exception
// instead of a value. After an answer it does nothing.
X11Alert::~X11Alert() { Answer(-1); }

void X11Alert::Answer(int32 index) {
  // A promise takes a value once and throws on the second, and several paths lead here: a key, a
  // click, the close request and the destructor.
  if (fAnswered) return;
  fAnswered = true;
  fAnswer.set_value(index);
}

void X11Alert::Publish() {
  std::vector<long> values;
  for (const PixelRect& r : fLayout.buttons) {
    values.insert(values.end(), {r.x, r.y, r.width, r.height});
  }
  XChangeProperty(Connection(), Id(), Context().Atoms().alertButtons,
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  const std::string text = ShownText();
  XChangeProperty(Connection(), Id(), Context().Atoms().alertText,
                  Context().Atoms().utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

std::string X11Alert::ShownText() const {
  // Each line made safe as the screen shows it; the newlines kept.
  std::string text;
  std::string_view rest = fAlert.text;
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos;
       rest.remove_prefix(end + 1))
    text += Sanitize(rest.substr(0, end)) + "\n";
  text += Sanitize(rest);
  return text;
}

void X11Alert::Choose(int32 index) {
  if (index < 0 || index >= static_cast<int32>(fAlert.buttons.size())) return;
  fChoice.Choose(index);
  Answer(fChoice.Answer());
}

void X11Alert::FocusOn(int32 index) {
  if (index < 0 || index >= static_cast<int32>(fAlert.buttons.size())) return;
  // AlertChoice moves the focus by keys only; as many Tabs as it takes.
  for (size_t i = 0; i < fAlert.buttons.size() && fChoice.Focus() != index;
       ++i)
    fChoice.Press({AlertKey::kNext, 0});
  Redraw();
}

void X11Alert::OnUnmap(const XEvent&) {
  // This side never unmaps an alert: it was taken off the screen.
  if (fUp) Answer(-1);
}

void X11Alert::OnMap(const XEvent&) {
  fUp = true;
  // Keys go to the alert at once, with or without a window manager.
  XSetInputFocus(Connection(), Id(), RevertToParent, CurrentTime);
}

void X11Alert::OnKeyPress(const XEvent& event) {
  XKeyEvent xkey = event.xkey;
  char text[8];
  KeySym symbol = NoSymbol;
  XLookupString(&xkey, text, sizeof text, &symbol, nullptr);
  AlertKey key;
  if (ToAlertKey(symbol, xkey.state, fLayout.rightToLeft, &key)) Press(key);
}

// A key that settles the choice answers without a redraw, since the alert is then over. Otherwise
// the focus before and after is compared, and a key that moved nothing costs no repaint.
void X11Alert::Press(const AlertKey& key) {
  const int32 focus = fChoice.Focus();
  if (fChoice.Press(key)) {
    Answer(fChoice.Answer());
  } else if (fChoice.Focus() != focus) {
    Redraw();
  }
}

// The index is shared by the layout's rectangles and the alert's button labels. Outside the
// buttons it is -1, the same value fPressed has at rest.
int32 X11Alert::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < fLayout.buttons.size(); ++i) {
    if (fLayout.buttons[i].Contains(x, y)) return static_cast<int32>(i);
  }
  return -1;
}

// Pressing only marks the button; the choice falls on release, so the user can still slide off and
// let go.
void X11Alert::OnButtonPress(const XEvent& event) {
  if (event.xbutton.button != Button1) return;
  fPressed = ButtonAt(event.xbutton.x, event.xbutton.y);
  if (fPressed >= 0) Redraw();
}

void X11Alert::OnButtonRelease(const XEvent& event) {
  if (event.xbutton.button != Button1 || fPressed < 0) return;
  int32 pressed = fPressed;
  fPressed = -1;
  if (ButtonAt(event.xbutton.x, event.xbutton.y) == pressed) {
    Choose(pressed);
  } else {
    Redraw();
  }
}

void X11Alert::Paint(X11Painter& painter) {
  painter.FillRect({0, 0, Width(), Height()}, kPanelColor);
  if (!fLayout.strip.IsEmpty()) {
    painter.FillRect(fLayout.strip, kStripColor);
    const int edge = painter.Px(1);
    // The edge where the strip meets the panel.
    const int edgeX = fLayout.rightToLeft ? fLayout.strip.x
                                          : fLayout.strip.Right() - edge;
    painter.FillRect({edgeX, 0, edge, Height()}, kStripEdge);
    PaintAlertIcon(painter, fAlert.type, fLayout.icon);
  }
  for (size_t i = 0; i < fLayout.lines.size(); ++i) {
    int baseline = fLayout.textTop + static_cast<int>(i) * fLayout.lineHeight +
                   painter.Ascent();
    const int left =
        fLayout.rightToLeft
            ? fLayout.textRight - painter.TextWidth(fLayout.lines[i])
            : fLayout.textLeft;
    painter.DrawText(left, baseline, fLayout.lines[i], kBlack);
  }
  for (size_t i = 0; i < fLayout.buttons.size(); ++i)
    PaintButton(painter, static_cast<int32>(i));
}

void X11Alert::PaintButton(X11Painter& painter, int32 index) const {
  const PixelRect& r = fLayout.buttons[static_cast<size_t>(index)];
  bool isDefault = index == static_cast<int32>(fLayout.buttons.size()) - 1;
  if (isDefault) {
    PixelRect ring = r.Inset(-painter.Px(kDefaultRing));
    painter.Bevel(ring, kShadow, kWhite);
    painter.StrokeRect(ring.Inset(painter.Px(1)), kStripColor, 2);
  }
  painter.FillRect(r, index == fPressed ? kButtonPressed : kLight);
  painter.StrokeRect(r, kDarkShadow, isDefault ? 2 : 1);
  PixelRect face = r.Inset(painter.Px(isDefault ? 2 : 1));
  if (index != fPressed) painter.Bevel(face, kWhite, kShadow);
  const std::string& label = fAlert.buttons[static_cast<size_t>(index)];
  int width = painter.TextWidth(label);
  int x = r.x + (r.width - width) / 2;
  int baseline = painter.CentredBaseline(r);
  painter.DrawText(x, baseline, label, kBlack);
  if (index == fChoice.Focus())
    painter.StrokeRect(face.Inset(painter.Px(1)), kFocusRing, kFocusRingWidth);
}

}  // namespace BPrivate
