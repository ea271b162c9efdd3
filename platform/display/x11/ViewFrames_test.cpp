// A label's text stays whole whatever font draws it: the geometry over
// an even measure, then the progress row's labels measured in the fonts
// a Debian installation of the package has, at 96, 144 and 192 DPI.
//
// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "TempTree.h"
#include "Wait.h"
#include "X11Probe.h"
#include "XvfbServer.h"
#include "support/SafeText.h"
#include "display/Ellipsis.h"
#include "display/x11/ViewFrames.h"
#include "display/x11/X11Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace BPrivate {
namespace {

using qdtest::ScopedEnv;
using qdtest::TempTree;
using qdtest::XvfbServer;

// Every byte 10 pixels wide.
int TenEach(std::string_view text) { return static_cast<int>(text.size()) * 10; }

ViewState View(ViewState::Kind kind, int parent, BRect frame,
               std::string text = {}) {
  ViewState view;
  view.kind = kind;
  view.parent = parent;
  view.frame = frame;
  view.text = std::move(text);
  return view;
}

// A caption beside a name on one row, a bar below, in a 200-unit panel:
// the progress window's frames, whose caption and name share the edge
// column 65.
std::vector<ViewState> ProgressRow(const std::string& caption,
                                   const std::string& name) {
  return {View(ViewState::kPlain, -1, BRect(0, 0, 199, 59)),
          View(ViewState::kString, 0, BRect(5, 0, 65, 20), caption),
          View(ViewState::kString, 0, BRect(65, 0, 195, 20), name),
          View(ViewState::kStatusBar, 0, BRect(5, 20, 195, 40))};
}

TEST(ViewFramesTest, ALabelTooNarrowForItsTextTakesRoomFromTheLabelBesideIt) {
  struct Case {
    const char* name;
    std::vector<ViewState> views;
    std::vector<PixelRect> expected;
  } cases[] = {
      {"a caption that fits leaves every frame as it is",
       ProgressRow("Go", "a name"),
       {{0, 0, 200, 60}, {5, 0, 61, 21}, {65, 0, 131, 21}, {5, 20, 191, 21}}},
      {"a wider caption grows by its text and a space; the name starts there",
       ProgressRow("Removing..", "a name"),
       {{0, 0, 200, 60}, {5, 0, 110, 21}, {115, 0, 81, 21}, {5, 20, 191, 21}}},
      {"a caption wider than the row stops where the label beside it ends",
       ProgressRow(std::string(30, 'x'), "a name"),
       {{0, 0, 200, 60}, {5, 0, 191, 21}, {196, 0, 0, 21}, {5, 20, 191, 21}}},
      {"the last label of a row keeps its frame, however long its text",
       ProgressRow("Go", std::string(30, 'x')),
       {{0, 0, 200, 60}, {5, 0, 61, 21}, {65, 0, 131, 21}, {5, 20, 191, 21}}},
      {"a label on another row is no neighbour",
       {View(ViewState::kPlain, -1, BRect(0, 0, 199, 59)),
        View(ViewState::kString, 0, BRect(5, 0, 65, 20), "Removing.."),
        View(ViewState::kString, 0, BRect(65, 21, 195, 40), "below")},
       {{0, 0, 200, 60}, {5, 0, 61, 21}, {65, 21, 131, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PixelRect> rects = LayOutViewFrames(c.views, 1, TenEach);
    ASSERT_EQ(rects.size(), c.expected.size());
    for (size_t i = 0; i < rects.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rects[i], c.expected[i])
          << rects[i].x << "," << rects[i].y << " " << rects[i].width << "x"
          << rects[i].height;
    }
  }
}

// The faces the Debian packages the package depends on install
// (fonts-dejavu-core and fonts-dejavu-extra), and smaller sets of them,
// seen by fontconfig alone: nothing else installed can stand in.
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

TEST(ViewFramesFontTest, TheCaptionStaysWholeAndOnlyTheNameIsShortened) {
  ASSERT_TRUE(std::filesystem::is_directory(kDejaVuFolder))
      << "fonts-dejavu-core is not installed";
  std::string error;
  auto server = XvfbServer::Start(false, &error);
  ASSERT_NE(server, nullptr) << error;
  // The server resets when its last client leaves and refuses connections
  // meanwhile: held open here, it never does between the children.
  qdtest::X11Probe holder(server->Name().c_str());
  ASSERT_TRUE(holder.IsOpen());
  TempTree tree;
  struct FontSet {
    const char* name;
    std::vector<std::string> files;  // empty: the whole folder
  } sets[] = {
      {"the package's fonts", {}},
      {"without the condensed faces", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}},
      {"only a wide monospace face", {"DejaVuSansMono.ttf"}},
  };
  const std::string caption = "Removing\u2026";
  const std::string name = "a_rather_long_name_of_a_file_237.txt";
  for (const FontSet& set : sets) {
    SCOPED_TRACE(set.name);
    const std::string folder = tree / set.name;
    tree.Folder(set.name);
    const std::string fonts = folder + "/fonts";
    if (set.files.empty()) {
      std::filesystem::create_directory_symlink(kDejaVuFolder, fonts);
    } else {
      tree.Folder(std::string(set.name) + "/fonts");
      for (const std::string& file : set.files)
        std::filesystem::create_symlink(std::string(kDejaVuFolder) + "/" + file,
                                        fonts + "/" + file);
    }
    std::ofstream(folder + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << fonts
        << "</dir>\n<cachedir>" << folder << "/cache</cachedir>\n"
        << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
        << "</fontconfig>\n";
    // fontconfig reads its configuration once per process, so each set
    // is measured in a process of its own, which says by its status
    // whether the caption stayed whole.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ScopedEnv config("FONTCONFIG_FILE", folder + "/fonts.conf");
      ::Display* display = XOpenDisplay(nullptr);
      if (display == nullptr) _exit(3);
      bool good = true;
      for (int dpi : {96, 144, 192}) {
        const double scale = dpi / 96.0;
        auto x11 = X11Fonts::Open(display, DefaultScreen(display),
                                  static_cast<int>(std::lround(11 * scale)),
                                  &error);
        if (x11 == nullptr) _exit(4);
        const auto measure = [&](std::string_view t) { return x11->Width(t); };
        const std::vector<PixelRect> rects =
            LayOutViewFrames(ProgressRow(caption, name), scale, measure);
        const PixelRect& captionRect = rects[1];
        const PixelRect& nameRect = rects[2];
        const std::string shownCaption =
            Ellipsize(caption, captionRect.width, measure);
        const std::string shownName = Ellipsize(name, nameRect.width, measure);
        const bool whole = shownCaption == caption &&
                           captionRect.x + measure(shownCaption) <= nameRect.x &&
                           shownName.size() > kEllipsis.size() &&
                           shownName.ends_with(kEllipsis) &&
                           nameRect.Right() <= rects[0].Right();
        if (!whole)
          fprintf(stderr, "%d DPI: \"%s\" in %d px, then \"%s\" at %d\n", dpi,
                  shownCaption.c_str(), captionRect.width, shownName.c_str(),
                  nameRect.x);
        good = good && whole;
      }
      FcFontSet* listed = FcConfigGetFonts(nullptr, FcSetSystem);
      if (listed == nullptr || listed->nfont == 0) _exit(5);
      XCloseDisplay(display);
      _exit(good ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(qdtest::WaitChild(child, &status, "the font measure"));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the caption was cut; 3: no X server; 4: no font; 5: no fonts";
  }
}

}  // namespace
}  // namespace BPrivate
