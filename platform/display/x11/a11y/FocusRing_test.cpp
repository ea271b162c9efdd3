// The keyboard focus on an alert's buttons as a sighted keyboard user
// sees it: a ring inside the focused button, and on no other, that moves
// with Tab, two units wide at every DPI, with a contrast of 3:1 or more
// to the button's face and to the window (WCAG's measure), read back
// from the screen of a private Xvfb.
//
// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "Wait.h"
#include "X11Probe.h"
#include "XvfbServer.h"
#include "display/Displays.h"
#include "interface/Display.h"

#include <Alert.h>

#include <X11/Xatom.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace BPrivate {
namespace {

using qdtest::WaitUntil;
using qdtest::X11Probe;

// WCAG's relative luminance and contrast ratio.
double Luminance(rgb_color c) {
  auto linear = [](uint8 channel) {
    const double v = channel / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) +
         0.0722 * linear(c.blue);
}
double Contrast(rgb_color a, rgb_color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ring's pixels are the only blue ones on an alert's buttons.
bool IsRing(rgb_color c) { return c.blue > c.red + 100; }

struct Button {
  int x, y, width, height;
};

class FocusRingTest : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  // A server whose Xft.dpi is `dpi`, with the X11 display installed on it.
  void Open(int dpi) {
    std::string error;
    fServer = qdtest::XvfbServer::Start(false, &error);
    ASSERT_NE(fServer, nullptr) << error;
    // The server forgets its resources when its last client leaves: this
    // connection stays until the display's own is open.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    ::Display* setter = XOpenDisplay(nullptr);
    ASSERT_NE(setter, nullptr);
    XChangeProperty(setter, DefaultRootWindow(setter), XA_RESOURCE_MANAGER,
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()),
                    static_cast<int>(resources.size()));
    XSync(setter, False);
    std::unique_ptr<Display> display = OpenX11Display(&error);
    XCloseDisplay(setter);
    ASSERT_NE(display, nullptr) << error;
    fPrevious = SetDisplay(std::move(display));
    fInstalled = true;
    fProbe = std::make_unique<X11Probe>();
  }
  void Close() {
    // The display goes first: the alert still up answers -1.
    if (fInstalled) SetDisplay(std::move(fPrevious));
    fInstalled = false;
    if (fAsker.Joinable()) JoinWithin(fAsker, "the alert's caller");
    fProbe.reset();
    fServer.reset();
  }

  // Pixels of the ring on the button's left side (along its middle row)
  // and on its top side (along its middle column), up to `reach` pixels
  // in from its edge.
  int RingLeft(const Button& b, int reach) {
    int count = 0;
    for (int x = b.x; x < b.x + reach; ++x)
      count += IsRing(fProbe->PixelAt(x, b.y + b.height / 2));
    return count;
  }
  int RingTop(const Button& b, int reach) {
    int count = 0;
    for (int y = b.y; y < b.y + reach; ++y)
      count += IsRing(fProbe->PixelAt(b.x + b.width / 2, y));
    return count;
  }

  std::unique_ptr<qdtest::XvfbServer> fServer;
  std::unique_ptr<Display> fPrevious;
  bool fInstalled = false;
  std::unique_ptr<X11Probe> fProbe;
  qdtest::TestThread fAsker;
};

TEST_F(FocusRingTest, RingMarksTheFocusedButtonAtEveryDpi) {
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE("Xft.dpi " + std::to_string(dpi));
    Open(dpi);
    ASSERT_TRUE(fInstalled);
    const double scale = dpi / 96.0;
    auto px = [scale](double units) {
      return static_cast<int>(std::lround(units * scale));
    };
    fAsker = qdtest::TestThread([] {
      (new BAlert("Ring", "Remove the folder?", "Cancel", "Remove"))->Go();
    });
    Window alert = None;
    ASSERT_TRUE(WaitUntil(
        [&] {
          alert = fProbe->FindByTitle("Ring");
          return alert != None && fProbe->Focus() == alert;
        },
        "the alert with the focus"));
    const std::vector<long> r = fProbe->Longs(alert, "_BE_ALERT_BUTTONS");
    ASSERT_EQ(r.size(), 8u);
    int left = 0, top = 0;
    ASSERT_TRUE(fProbe->ContentPosition(alert, &left, &top));
    auto button = [&](size_t i) {
      return Button{left + static_cast<int>(r[i * 4]),
                    top + static_cast<int>(r[i * 4 + 1]),
                    static_cast<int>(r[i * 4 + 2]),
                    static_cast<int>(r[i * 4 + 3])};
    };
    const Button cancel = button(0), remove = button(1);
    // The label starts ten units in; the ring lies in the first five.
    const int reach = px(7);
    const int width = px(2);

    // The default button has the focus first.
    EXPECT_TRUE(WaitUntil([&] { return RingLeft(remove, reach) == width; },
                          "the ring on Remove"))
        << RingLeft(remove, reach);
    EXPECT_EQ(RingTop(remove, reach), width);
    EXPECT_EQ(RingLeft(cancel, reach), 0);
    EXPECT_EQ(RingTop(cancel, reach), 0);

    // Its contrast to what is around it: the face just inside it, and the
    // window in the gap between the buttons.
    rgb_color ring{};
    for (int x = remove.x; x < remove.x + reach; ++x) {
      rgb_color c = fProbe->PixelAt(x, remove.y + remove.height / 2);
      if (IsRing(c)) ring = c;
    }
    const rgb_color face =
        fProbe->PixelAt(remove.x + reach, remove.y + remove.height / 2);
    const rgb_color window = fProbe->PixelAt(cancel.x + cancel.width + px(2),
                                             cancel.y + cancel.height / 2);
    EXPECT_GE(Contrast(ring, face), 3.0);
    EXPECT_GE(Contrast(ring, window), 3.0);

    // Tab takes it to Cancel, and the ring with it.
    qdtest::RunProgram({"xdotool", "key", "Tab"});
    EXPECT_TRUE(WaitUntil(
        [&] {
          return RingLeft(cancel, reach) == width &&
                 RingLeft(remove, reach) == 0;
        },
        "the ring on Cancel"));
    EXPECT_EQ(RingTop(cancel, reach), width);
    Close();
  }
}

}  // namespace
}  // namespace BPrivate
