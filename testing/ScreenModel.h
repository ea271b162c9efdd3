// A terminal's screen rebuilt from what a program wrote to it, for tests
// that look at where things ended up rather than at the bytes: printable
// text, CR, LF, the saved cursor (ESC 7 / ESC 8), index (ESC D), and
// the CSI cursor moves and erases (A B C D H J K); styles and modes are
// read and dropped. Every code point takes one cell.
//
// A resize rewraps as a terminal that reflows does (tmux): each row
// longer than the new width goes on over the next rows, rows below the
// cursor that hold nothing go first, then rows scroll away at the top
// until the rest fits; the cursor stays on its text, the saved cursor
// is only kept inside the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qdtest {

class ScreenModel {
 public:
  ScreenModel(int columns, int rows);

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);

  int Rows() const { return static_cast<int>(fCells.size()); }
  // Row `y` as text, without the blanks it ends in.
  std::string Row(int y) const;
  // Every row, one a line, for failure messages.
  std::string Dump() const;

 private:
  void Put(const std::string& cell);
  void LineFeed();
  void Csi(char final, const std::string& parameters);

  int fColumns;
  std::vector<std::vector<std::string>> fCells;  // "" is blank
  int fX = 0, fY = 0;
  int fSavedX = 0, fSavedY = 0;
  // The parser's state between Feed calls.
  enum { kText, kEscape, kCsi } fState = kText;
  std::string fPending;  // a sequence's parameters, or a UTF-8 character
};

}  // namespace qdtest
