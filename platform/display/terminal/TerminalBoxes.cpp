/*
 * Turns window snapshots and alert models into lines of text, keeping no state and writing nothing
 * to the terminal. WindowBox scales pixel positions to columns, groups views into rows by their
 * tops, and sets labels before bars. AlertBox fixes a width, lays out the buttons, then sheds
 * lines until it fits the height as far as it can. Both finish in Framed, and labels and titles go
 * through Sanitize before any style marks are added around them.
 */
#include "display/terminal/TerminalBoxes.h"

#include "display/terminal/TerminalScreen.h"
#include "display/terminal/TerminalText.h"
#include "display/Ellipsis.h"

#include <algorithm>
#include <cmath>

namespace BPrivate {
namespace {

// The least inner width an alert asks for; a narrow terminal can still reduce it.
constexpr int kAlertTextColumns = 48;
// Eighths of a cell, for a bar's partly filled cell.
constexpr const char* kPartial[] = {"", "\u258F", "\u258E", "\u258D",
                                    "\u258C", "\u258B", "\u258A", "\u2589"};

// The digits that choose a button: "1", or "1-3".
std::string Digits(size_t buttons) {
  return buttons > 1 ? "1-" + std::to_string(buttons) : "1";
}

// A count of zero or less gives an empty string, so callers need not guard their subtractions.
std::string Repeat(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Frames `body` (safe lines) with a title; the box is `inner` + 4 wide.
std::vector<std::string> Framed(const std::string& title,
                                const std::vector<std::string>& body,
                                int inner) {
  std::vector<std::string> lines;
  // Two columns are held back so at least one dash follows the title. With inner 20 and a title of
  // 5, the top is 3 + 5 + 1 + 14 dashes + 1 = 24 columns, matching inner + 4.
  const std::string head = Shortened(Sanitize(title), std::max(inner - 2, 0));
  lines.push_back("\u250C\u2500 " + head + " " +
                  Repeat("\u2500", inner - 1 - TextColumns(head)) + "\u2510");
  for (const std::string& line : body)
    lines.push_back("\u2502 " + Fit(line, inner) + " \u2502");
  lines.push_back("\u2514" + Repeat("\u2500", inner + 2) + "\u2518");
  return lines;
}

std::string Bar(const ViewState& bar, int cells) {
  // A maximum of zero or less shows as a full bar rather than dividing by it; values outside the
  // range are clamped to empty or full.
  float fraction = bar.maxValue > 0 ? bar.value / bar.maxValue : 1.0f;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  std::string percent;
  int barCells = cells;
  // Only bars of ten cells or more give up five for the percentage. It has at most four characters
  // ("100%"), so at least one space separates it from the bar.
  if (cells >= 10) {
    percent = std::to_string(static_cast<int>(fraction * 100.0f)) + "%";
    percent.insert(0, 5 - percent.size(), ' ');
    barCells = cells - 5;
  }
  // Rounded in eighths of a cell. A quarter of 10 cells is 20 eighths: 2 full cells, a half cell
  // (part 4), then 7 light ones, 10 in all.
  const long eighths = std::lround(fraction * static_cast<float>(barCells) * 8);
  const int full = static_cast<int>(eighths / 8);
  const int part = static_cast<int>(eighths % 8);
  std::string out = Repeat("\u2588", full);
  out += kPartial[part];
  out += Repeat("\u2591", barCells - full - (part > 0 ? 1 : 0));
  return out + percent;
}

// Places `text` at column `at` of `line`, shortened to end before `limit`.
void Place(std::string& line, int& used, int at, int limit,
           const std::string& text) {
  // Text that would overlap what is already there moves to one space after it: with 8 columns
  // used, a wish for column 5 becomes 9. This also keeps at - used from going negative below.
  if (at < used) at = used > 0 ? used + 1 : 0;
  if (at >= limit) return;
  line.append(static_cast<size_t>(at - used), ' ');
  const std::string clipped = Shortened(text, limit - at);
  line += clipped;
  used = at + TextColumns(clipped);
}

}  // namespace

std::vector<std::string> WindowBox(const WindowSnapshot& window, int columns) {
  // A frame's right and bottom edges are inclusive, hence the extra pixel.
  const float widthPx = window.frame.Width() + 1;
  const float heightPx = window.frame.Height() + 1;
  // Each 5.5 pixels become a column, within 20 and the terminal's width less the border. A window
  // of 330 pixels gets 60 columns on an 80-column terminal, but 36 on a 40-column one.
  int inner = std::clamp(static_cast<int>(widthPx / 5.5f), 20,
                         std::max(columns - 4, 20));
  // The lower bound of 20 gives way on a very narrow terminal: at 10 columns the inner width is 6,
  // and it never falls below 4.
  inner = std::min(inner, std::max(columns - 4, 4));
  const float scale = static_cast<float>(inner) / std::max(widthPx, 1.0f);
  const auto column = [&](float px) {
    return std::clamp(static_cast<int>(std::lround(px * scale)), 0, inner);
  };

  std::vector<const ViewState*> shown;
  for (const ViewState& view : window.views) {
    if (view.kind == ViewState::kPlain) continue;
    if (view.frame.left >= widthPx || view.frame.top >= heightPx) continue;
    shown.push_back(&view);
  }
  // The row grouping below relies on ascending tops; lefts decide only between equal tops.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const ViewState* a, const ViewState* b) {
                     if (a->frame.top != b->frame.top)
                       return a->frame.top < b->frame.top;
                     return a->frame.left < b->frame.left;
                   });

  std::vector<std::string> body;
  for (size_t first = 0; first < shown.size();) {
    // A row: the views whose tops lie within half a line of the first's.
    size_t end = first;
    // Compared with the row's first view, not the previous one, so rows cannot chain: tops 0, 8
    // and 14 make one row of two and a new row at 14.
    while (end < shown.size() &&
           shown[end]->frame.top < shown[first]->frame.top + 10)
      ++end;
    std::string text;
    int used = 0;
    for (size_t i = first; i < end; ++i) {
      if (shown[i]->kind != ViewState::kString) continue;
      const int limit = i + 1 < end ? column(shown[i + 1]->frame.left) : inner;
      // A label may run up to the next view's column. The floor of used + 2 leaves a crowded label
      // its space and one column.
      Place(text, used, column(shown[i]->frame.left), std::max(limit, used + 2),
            Sanitize(shown[i]->text));
    }
    if (used > 0 || end == first) body.push_back(text);
    for (size_t i = first; i < end; ++i) {
      const ViewState& bar = *shown[i];
      if (bar.kind != ViewState::kStatusBar) continue;
      const int left = column(bar.frame.left);
      // A bar keeps at least one cell, however small its scaled frame.
      const int right = std::max(column(bar.frame.right + 1), left + 1);
      std::string words = Sanitize(bar.label);
      const std::string said = Sanitize(bar.text);
      if (!said.empty()) words += (words.empty() ? "" : " ") + said;
      std::string trailing = Sanitize(bar.trailingText);
      const std::string trailingLabel = Sanitize(bar.trailingLabel);
      if (!trailingLabel.empty())
        trailing += (trailing.empty() ? "" : " ") + trailingLabel;
      if (!words.empty() || !trailing.empty()) {
        std::string line(static_cast<size_t>(left), ' ');
        // The trailing text ends at the bar's right edge. For a bar of 40 columns and trailing
        // text of 5, the words get 34, then one space.
        const int room = right - left - TextColumns(trailing) - 1;
        line += FitShortened(words, std::max(room, 0)) + " " + trailing;
        body.push_back(line);
      }
      body.push_back(std::string(static_cast<size_t>(left), ' ') +
                     Bar(bar, right - left));
    }
    first = end;
  }
  if (body.empty()) body.emplace_back();
  return Framed(window.title, body, inner);
}

std::vector<std::string> AlertBox(const AlertModel& alert, int highlighted,
                                  bool initials, int columns, int rows) {
  std::vector<std::string> buttons;
  int buttonColumns = 0;
  int widest = 0;
  // Measured in a pass of its own, since the first button must already be padded to the widest
  // label.
  for (const std::string& label : alert.buttons)
    widest = std::max(widest, TextColumns(Sanitize(label)));
  int widestFace = 0;
  for (size_t i = 0; i < alert.buttons.size(); ++i) {
    std::string label = Sanitize(alert.buttons[i]);
    if (alert.width == B_WIDTH_FROM_WIDEST) label = Fit(label, widest);
    std::string face = label;
    if (initials) {
      // NextCharacter moves the index past a whole character, so an initial of several bytes is
      // not split by the marks.
      size_t first = 0;
      if (!label.empty()) NextCharacter(label, &first);
      face = TerminalScreen::kUnderlineOn + label.substr(0, first) +
             TerminalScreen::kUnderlineOff + label.substr(first);
    }
    face = "[ " + face + " ]";
    if (static_cast<int>(i) == highlighted)
      face = TerminalScreen::kReverseOn + face + TerminalScreen::kReverseOff;
    // Two columns separate neighbours: faces of 10 and 6 columns take 18 in one row.
    buttonColumns += TextColumns(face) + (i > 0 ? 2 : 0);
    widestFace = std::max(widestFace, TextColumns(face));
    buttons.push_back(face);
  }
  int inner = std::max(kAlertTextColumns, buttonColumns + 2);
  inner = std::min(inner, std::max(columns - 4, 1));
  const std::string hint = KeysHint(alert.buttons.size(), initials);
  if (widestFace > inner) {
    // Not even one button fits: say so; the keys still answer.
    return {TerminalScreen::kDimOn +
            Shortened("Too narrow to show the alert (" +
                          std::to_string(widestFace + 4) +
                          " columns needed): " + Sanitize(alert.title) +
                          "; keys: " + hint,
                      columns) +
            TerminalScreen::kDimOff};
  }

  // Buttons in rows at the right, as many to a row as fit, in order.
  std::vector<std::string> buttonRows;
  // The test for an empty row keeps a blank line from being pushed ahead of the first button.
  std::string row;
  for (const std::string& face : buttons) {
    if (!row.empty() && TextColumns(row) + 2 + TextColumns(face) > inner) {
      buttonRows.push_back(row);
      row.clear();
    }
    row += (row.empty() ? "" : "  ") + face;
  }
  // The last row is still open when the loop ends. An alert without buttons gets one empty row
  // here.
  buttonRows.push_back(row);
  for (std::string& line : buttonRows)
    line.insert(0, static_cast<size_t>(std::max(inner - TextColumns(line), 0)),
                ' ');
  // Line feeds that end the text make no rows: the one blank row before
  // the buttons is the box's own.
  std::vector<std::string> wrapped = Wrap(alert.text, std::max(inner - 2, 1));
  while (wrapped.size() > 1 && wrapped.back().empty()) wrapped.pop_back();
  // Wrapped two columns short of the frame: this space is the left margin, the other stays free at
  // the right.
  std::vector<std::string> text;
  for (const std::string& line : wrapped) text.push_back(" " + line);
  std::vector<std::string> hints;
  for (const std::string& line : Wrap(hint, std::max(columns - 1, 1)))
    hints.push_back(TerminalScreen::kDimOn + (" " + line) +
                    TerminalScreen::kDimOff);

  // On a short terminal the buttons stay; the blank lines go first, then
  // the hint becomes its short form, then the text gives lines, the last
  // one kept marked as cut.
  const auto total = [&](bool blanks) {
    // The fixed 2 is the top and bottom border. Three text lines, one button row and one hint make
    // 9 with blanks and 7 without, so 8 rows lose only the blanks and 6 rows also cost a line of
    // text.
    return static_cast<int>(2 + (blanks ? 2 : 0) + text.size() +
                            buttonRows.size() + hints.size());
  };
  const bool blanks = total(true) <= rows;
  // A hint that already fits on one line is kept, as the short form would save no rows.
  if (total(blanks) > rows && hints.size() > 1) {
    hints = {TerminalScreen::kDimOn +
             Shortened(" Tab/Enter/" + Digits(alert.buttons.size()) + "/Esc",
                       columns) +
             TerminalScreen::kDimOff};
  }
  bool cut = false;
  while (total(blanks) > rows && text.size() > 1) {
    text.pop_back();
    cut = true;
  }
  // The mark is added before shortening, so a full last line still shows that it was cut.
  if (cut) text.back() = Shortened(text.back() + " " + std::string(kEllipsis),
                                   inner);

  std::vector<std::string> body;
  if (blanks) body.emplace_back();
  body.insert(body.end(), text.begin(), text.end());
  if (blanks) body.emplace_back();
  body.insert(body.end(), buttonRows.begin(), buttonRows.end());

  const char* icon = "";
  // The icon becomes part of the title and is shortened with it; an empty alert has none.
  switch (alert.type) {
    case B_INFO_ALERT: icon = "(i) "; break;
    case B_IDEA_ALERT: icon = "(?) "; break;
    case B_WARNING_ALERT:
    case B_STOP_ALERT: icon = "(!) "; break;
    case B_EMPTY_ALERT: break;
  }
  std::vector<std::string> lines = Framed(icon + alert.title, body, inner);
  // The hints stand below the frame, so they were wrapped to the terminal's width, not the box's.
  lines.insert(lines.end(), hints.begin(), hints.end());
  return lines;
}

// Plain ASCII: a terminal without arrow glyphs in its font still reads it.
std::string KeysHint(size_t buttons, bool initials) {
  std::string hint =
      "Left/Right/Tab move, Enter chooses, " + Digits(buttons);
  if (initials) hint += " or initial";
  return hint + ", Esc dismisses";
}

}  // namespace BPrivate
