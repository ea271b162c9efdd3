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
// new width, on a screen cleared first (a terminal that rewraps its
// lines leaves the old region where no saved cursor finds it). Lines hold safe text (see TerminalText.h) plus the style
// marks below, which take no column.
//
// A terminal that cannot move its cursor (TerminalKind.h) gets the
// plain form instead: no region and no escape sequences, each layer's
// lines written below what is there as they change (only the lines that
// differ from the ones written last), the windows' at most once a
// kPlainWindowsPeriod and once more, if changed, when they go.
//
// Threading: every member takes the screen's lock; builders run under it
// and must not call back into the screen.
#pragma once

#include <chrono>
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
  // Lines for a region `columns` wide, of at most `rows` lines when it
  // can (the screen cuts the rest).
  using Builder =
      std::function<std::vector<std::string>(int columns, int rows)>;
  static constexpr std::chrono::seconds kPlainWindowsPeriod{1};
  // The region is this much narrower and shorter than the terminal: its
  // last column is never written (a terminal wraps there) and the
  // cursor's own line stays above it.
  static constexpr int kMargin = 1;

  // `plain`: the line-by-line form.
  TerminalScreen(int tty, bool plain);

  bool IsPlain() const { return fPlain; }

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
  void Redraw();
  // The plain form's Redraw; `flush` writes the windows' lines now.
  void WritePlain(bool flush);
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
  const bool fPlain;
  // The plain form: what each layer wrote last, and when the windows did.
  std::vector<std::string> fWritten[kLayers];
  std::chrono::steady_clock::time_point fWindowsWritten{};
};

}  // namespace BPrivate
