// TerminalScreen: the region of the terminal that the display draws in,
// made of the lines just below the cursor, and the one lock on tty output.
//
// The region's top is anchored with the terminal's saved cursor (DECSC):
// it is reserved by moving down (scrolling where needed, keeping the
// column) and back up, and after every draw the cursor is back where the
// user left it. Emptying the region clears it and shows the cursor again.
//
// Two layers are stacked: the windows, then the alert. Each is a builder
// that makes its lines for a given width, so a resize redraws both at the
// new width. Lines hold safe text (see TerminalText.h) plus the style
// marks below, which take no column.
//
// Threading: every member takes the screen's lock; builders run under it
// and must not call back into the screen.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

class TerminalScreen {
 public:
  // Style marks inside lines.
  static constexpr char kReverseOn = '\x01';
  static constexpr char kReverseOff = '\x02';
  static constexpr char kUnderlineOn = '\x03';
  static constexpr char kUnderlineOff = '\x04';
  static constexpr char kDimOn = '\x05';
  static constexpr char kDimOff = '\x06';

  enum Layer { kWindows, kAlert, kLayers };
  using Builder = std::function<std::vector<std::string>(int columns)>;

  explicit TerminalScreen(int tty);

  void SetLayer(Layer layer, Builder builder);
  // Re-reads the terminal's size and redraws everything.
  void Resized();
  // Draws everything again in a new region below the cursor, after the
  // process was stopped with its region cleared.
  void Continued();
  void Bell();
  // Clears the region and shows the cursor (the terminal as it was).
  void Release();

 private:
  void ReadSize();
  void Redraw(bool clearAll);
  void Write(const std::string& bytes);
  std::string Render(const std::string& line) const;

  std::mutex fLock;
  const int fTty;
  int fColumns = 80;
  int fRows = 24;
  bool fAnchored = false;  // the saved cursor marks the region's top
  int fReserved = 0;       // lines known to exist below the anchor
  int fDrawn = 0;          // lines drawn last time
  Builder fLayers[kLayers];
};

}  // namespace BPrivate
