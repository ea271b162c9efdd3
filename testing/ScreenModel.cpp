/*
 * Plays a byte stream the way a terminal would and keeps the resulting grid of cells with its
 * cursor. Feed is a state machine over single bytes: characters go to Put, line feeds to LineFeed
 * and finished CSI sequences to Csi, which share the cells and the cursor. The parser's state and
 * pending bytes outlive a call, so a sequence or character may be split between two Feed calls.
 * Resize rebuilds the grid, and Row and Dump read it back.
 */
#include "ScreenModel.h"

#include <algorithm>
#include <cstdlib>

namespace qdtest {

ScreenModel::ScreenModel(int columns, int rows)
    : fColumns(columns),
      fCells(static_cast<size_t>(rows),
             std::vector<std::string>(static_cast<size_t>(columns))) {}

// Writing the last column leaves fX equal to fColumns, one past the row, and only the next
// character wraps. With 80 columns the 80th character gives fX 80, and a CR LF after it moves down
// one row, not two.
void ScreenModel::Put(const std::string& cell) {
  if (fX >= fColumns) {  // the pending wrap of the last column
    fX = 0;
    LineFeed();
  }
  fCells[static_cast<size_t>(fY)][static_cast<size_t>(fX)] = cell;
  ++fX;
}

void ScreenModel::LineFeed() {
  if (fY + 1 < Rows()) {
    ++fY;
    return;
  }
  // On the bottom row the screen scrolls: the top row is lost, a blank one joins below and fY
  // stays. fX is untouched either way.
  fCells.erase(fCells.begin());
  fCells.emplace_back(static_cast<size_t>(fColumns));
}

void ScreenModel::Csi(char final, const std::string& parameters) {
  std::vector<int> numbers;
  const char* at = parameters.c_str();
  if (*at == '?') return;  // modes: the cursor's visibility
  while (*at != '\0') {
    char* end = nullptr;
    numbers.push_back(static_cast<int>(std::strtol(at, &end, 10)));
    // An empty parameter reads as 0, so ";5" gives 0 and 5. Stepping past a character strtol
    // cannot use keeps the loop moving.
    at = *end == ';' || end == at ? end + 1 : end;
  }
  const int n = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
  const int mode = numbers.empty() ? 0 : numbers[0];
  auto& row = fCells[static_cast<size_t>(fY)];
  const auto blank = [](std::vector<std::string>& r, size_t from) {
    std::fill(r.begin() + static_cast<long>(std::min(from, r.size())), r.end(),
              std::string());
  };
  switch (final) {
    case 'A': fY = std::max(0, fY - n); break;
    case 'B': fY = std::min(Rows() - 1, fY + n); break;
    case 'C': fX = std::min(fColumns - 1, fX + n); break;
    case 'D': fX = std::max(0, fX - n); break;
    case 'H':
      // Positions in the sequence count from 1: "3;10" gives fY 2 and fX 9.
      fY = std::clamp((numbers.size() > 0 ? numbers[0] : 1) - 1, 0, Rows() - 1);
      fX = std::clamp((numbers.size() > 1 ? numbers[1] : 1) - 1, 0,
                      fColumns - 1);
      break;
    case 'J':
      if (mode == 2) {
        for (auto& r : fCells) blank(r, 0);
      } else {
        blank(row, static_cast<size_t>(fX));
        for (int y = fY + 1; y < Rows(); ++y)
          blank(fCells[static_cast<size_t>(y)], 0);
      }
      break;
    case 'K':
      blank(row, mode == 2 ? 0 : static_cast<size_t>(fX));
      break;
    default: break;  // styles
  }
}

void ScreenModel::Feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (fState) {
      case kEscape:
        fState = kText;
        if (c == '[') {
          fState = kCsi;
          fPending.clear();
        } else if (c == '7') {
          fSavedX = fX;
          fSavedY = fY;
        } else if (c == '8') {
          fX = fSavedX;
          fY = fSavedY;
        } else if (c == 'D') {
          LineFeed();
        }
        continue;
      case kCsi:
        if (byte >= 0x40 && byte <= 0x7E) {
          fState = kText;
          Csi(c, fPending);
        } else if (c == '\x18') {
          fState = kText;
        } else {
          fPending += c;
        }
        continue;
      case kText: break;
    }
    if (byte >= 0x80) {
      if ((byte & 0xC0) == 0x80 && !fPending.empty()) {
        fPending += c;
      } else {
        fPending.assign(1, c);
      }
      // The lead byte tells the length: 0xE2 means 3, so the cell is written on the third byte.
      const size_t length = (fPending[0] & 0xE0) == 0xC0   ? 2
                            : (fPending[0] & 0xF0) == 0xE0 ? 3
                                                           : 4;
      if (fPending.size() == length) {
        Put(fPending);
        fPending.clear();
      }
      continue;
    }
    fPending.clear();
    if (c == '\x1b') {
      fState = kEscape;
    } else if (c == '\r') {
      fX = 0;
    } else if (c == '\n') {
      LineFeed();
    } else if (byte >= 0x20 && byte != 0x7F) {
      Put(std::string(1, c));
    }
  }
}

// Both sizes must be at least 1, as the code divides by columns and clamps to rows - 1.
void ScreenModel::Resize(int columns, int rows) {
  std::vector<std::vector<std::string>> cells;
  int cursorRow = 0;
  for (int y = 0; y < Rows(); ++y) {
    const auto& row = fCells[static_cast<size_t>(y)];
    size_t used = row.size();
    while (used > 0 && row[used - 1].empty()) --used;
    if (y == fY) {
      // For example, fX 9 in a full row of 10 cut to 4 columns lands in piece 9 / 4 = 2, and fX
      // becomes 9 % 4 = 1. A cursor beyond the text stays with the last piece that holds text.
      cursorRow = static_cast<int>(cells.size()) +
                  std::min(fX, std::max(static_cast<int>(used) - 1, 0)) / columns;
    }
    size_t from = 0;
    // Runs once even for a blank row, which so keeps its place between the others.
    do {
      std::vector<std::string> piece(static_cast<size_t>(columns));
      for (size_t x = 0; x < static_cast<size_t>(columns) && from + x < used; ++x)
        piece[x] = row[from + x];
      cells.push_back(std::move(piece));
      from += static_cast<size_t>(columns);
    } while (from < used);
  }
  const auto empty = [](const std::vector<std::string>& r) {
    return std::all_of(r.begin(), r.end(),
                       [](const std::string& c) { return c.empty(); });
  };
  while (static_cast<int>(cells.size()) > rows &&
         static_cast<int>(cells.size()) - 1 > cursorRow && empty(cells.back()))
    cells.pop_back();
  // Five pieces for 3 rows lose 2 at the top, and a cursor in piece 4 ends at fY 2.
  const int gone = std::max(0, static_cast<int>(cells.size()) - rows);
  cells.erase(cells.begin(), cells.begin() + gone);
  cells.resize(static_cast<size_t>(rows),
               std::vector<std::string>(static_cast<size_t>(columns)));
  fCells = std::move(cells);
  fColumns = columns;
  fY = std::clamp(cursorRow - gone, 0, rows - 1);
  fX = std::min(fX % columns, columns - 1);
  fSavedX = std::min(fSavedX, columns - 1);
  fSavedY = std::min(fSavedY, rows - 1);
}

std::string ScreenModel::Row(int y) const {
  const auto& row = fCells[static_cast<size_t>(y)];
  size_t used = row.size();
  while (used > 0 && row[used - 1].empty()) --used;
  std::string out;
  for (size_t x = 0; x < used; ++x) out += row[x].empty() ? " " : row[x];
  return out;
}

std::string ScreenModel::Dump() const {
  std::string out;
  for (int y = 0; y < Rows(); ++y) out += "|" + Row(y) + "\n";
  return out;
}

}  // namespace qdtest
