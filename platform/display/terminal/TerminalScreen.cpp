#include "display/terminal/TerminalScreen.h"

#include "display/terminal/TerminalSignals.h"
#include "display/terminal/TerminalText.h"
#include "support/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace BPrivate {
namespace {

constexpr const char* kSaveCursor = "\x1b" "7";
constexpr const char* kRestoreCursor = "\x1b" "8";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kClearScreen = "\x1b[2J";
constexpr const char* kIndex = "\x1b" "D";  // down one line, scrolling
constexpr const char* kNextLine = "\x1b[B\r\x1b[2K";
constexpr const char* kClearBelow = "\x1b[B\r\x1b[J";
// CAN first: it ends any sequence a draw was halfway through.
constexpr const char kRestoreRegion[] =
    "\x18\x1b[0m\x1b" "8\x1b[B\r\x1b[J\x1b" "8\x1b[?25h";

}  // namespace

TerminalScreen::TerminalScreen(int tty, bool plain)
    : fTty(tty), fPlain(plain) {
  ReadSize();
}

void TerminalScreen::SetLayer(Layer layer, Builder builder) {
  std::lock_guard<std::mutex> hold(fLock);
  // A layer that goes leaves its last state written first.
  if (fPlain && builder == nullptr) WritePlain(true);
  fLayers[layer] = std::move(builder);
  if (fPlain) {
    if (fLayers[layer] == nullptr) fWritten[layer].clear();
    WritePlain(false);
    return;
  }
  Redraw();
}

void TerminalScreen::Resized() {
  std::lock_guard<std::mutex> hold(fLock);
  ReadSize();
  if (fPlain) return;  // what was written stays as it is
  // A terminal that rewraps its lines at the new width (tmux) moves the
  // region's pieces up past the top, and its saved cursor then no longer
  // marks where the region began: whatever is cleared below it, a piece
  // of a border is left above. So the screen is cleared and the region
  // begins again below its top line.
  Write(std::string(kHome) + kClearScreen + kSaveCursor);
  fAnchored = true;
  fReserved = 0;
  fDrawn = 0;
  Redraw();
}

void TerminalScreen::Continued() {
  std::lock_guard<std::mutex> hold(fLock);
  ReadSize();
  if (fPlain) return;
  // The region was cleared before the stop, and the shell has written
  // since: start a new one below wherever the cursor is now.
  fAnchored = false;
  fReserved = 0;
  fDrawn = 0;
  Redraw();
}

void TerminalScreen::Bell() {
  std::lock_guard<std::mutex> hold(fLock);
  Write("\a");
}

void TerminalScreen::Release() {
  std::lock_guard<std::mutex> hold(fLock);
  if (fPlain) WritePlain(true);
  for (Builder& layer : fLayers) layer = nullptr;
  if (!fPlain) Redraw();
}

void TerminalScreen::WritePlain(bool flush) {
  const int width = std::max(fColumns - kMargin, 1);
  const auto now = std::chrono::steady_clock::now();
  // The tty turns a line feed into both itself when it maps output.
  termios modes{};
  const bool maps = ::tcgetattr(fTty, &modes) == 0 &&
                    (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
  const char* newline = maps ? "\n" : "\r\n";
  std::string out;
  for (int i = 0; i < kLayers; ++i) {
    if (!fLayers[i]) continue;
    if (i == kWindows && !flush && now - fWindowsWritten < kPlainWindowsPeriod)
      continue;
    std::vector<std::string> lines = fLayers[i](width, fRows);
    bool wrote = false;
    for (size_t n = 0; n < lines.size(); ++n) {
      if (n < fWritten[i].size() && fWritten[i][n] == lines[n]) continue;
      out += Render(lines[n]);
      out += newline;
      wrote = true;
    }
    if (i == kWindows && wrote) fWindowsWritten = now;
    fWritten[i] = std::move(lines);
  }
  if (!out.empty()) Write(out);
}

void TerminalScreen::ReadSize() {
  winsize size{};
  if (::ioctl(fTty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    fColumns = size.ws_col;
    fRows = size.ws_row;
  }
}

void TerminalScreen::Redraw() {
  const int width = std::max(fColumns - kMargin, 1);
  const int height = std::max(fRows - kMargin, 1);
  std::vector<std::string> layers[kLayers];
  for (int i = 0; i < kLayers; ++i)
    if (fLayers[i]) layers[i] = fLayers[i](width, height);
  // The region stays below the cursor's own line. When the terminal is
  // too short, the windows give way: the alert stays in sight.
  const size_t most = static_cast<size_t>(height);
  if (layers[kAlert].size() > most) layers[kAlert].resize(most);
  const size_t room = most - layers[kAlert].size();
  if (layers[kWindows].size() > room) layers[kWindows].resize(room);
  std::vector<std::string> lines = std::move(layers[kWindows]);
  for (std::string& line : layers[kAlert]) lines.push_back(std::move(line));
  const int count = static_cast<int>(lines.size());
  if (count == 0 && fDrawn == 0) return;

  std::string out;
  if (count > fReserved) {
    if (fAnchored) out += kRestoreCursor;
    for (int i = 0; i < count; ++i) out += kIndex;
    out += "\x1b[" + std::to_string(count) + "A";
    out += kSaveCursor;
    fAnchored = true;
    fReserved = count;
  }
  if (!fAnchored) return;
  out += kRestoreCursor;
  if (count > 0) out += kHideCursor;
  for (const std::string& line : lines) {
    out += kNextLine;
    out += Render(line);
  }
  if (count < fDrawn) out += kClearBelow;
  out += kRestoreCursor;
  if (count == 0) out += kShowCursor;
  fDrawn = count;
  TerminalSignals::SetRestoreBytes(count > 0 ? kRestoreRegion : "");
  Write(out);
}

std::string TerminalScreen::Render(const std::string& line) const {
  const int width = std::max(fColumns - kMargin, 1);
  std::string out;
  for (char c : Clip(line, width)) {
    if (fPlain) {
      // No styles: the marks are left out.
      if (static_cast<unsigned char>(c) >= 0x20) out += c;
      continue;
    }
    switch (c) {
      case kReverseOn: out += "\x1b[7m"; break;
      case kReverseOff: out += "\x1b[27m"; break;
      case kUnderlineOn: out += "\x1b[4m"; break;
      case kUnderlineOff: out += "\x1b[24m"; break;
      case kDimOn: out += "\x1b[2m"; break;
      case kDimOff: out += "\x1b[22m"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  if (!fPlain) out += "\x1b[0m";
  return out;
}

// A terminal that fails a write has gone away: nobody is left to tell.
void TerminalScreen::Write(const std::string& bytes) { WriteAll(fTty, bytes); }

}  // namespace BPrivate
