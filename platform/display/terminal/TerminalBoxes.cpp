#include "display/terminal/TerminalBoxes.h"

#include "display/terminal/TerminalScreen.h"
#include "display/terminal/TerminalText.h"
#include "display/Ellipsis.h"
#include "support/Translation.h"

#include <algorithm>
#include <cmath>

namespace BPrivate {
namespace {

constexpr int kAlertTextColumns = 48;
constexpr int kWindowColumns = 96;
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

// Frames `body` (safe lines) with a title, at the left or, for a
// language written right to left, at the right; the box is `inner` + 4
// wide.
std::vector<std::string> Framed(const std::string& title,
                                const std::vector<std::string>& body,
                                int inner, bool rightToLeft = false) {
  std::vector<std::string> lines;
  const std::string head = Shortened(Sanitize(WithoutIsolates(title)), std::max(inner - 2, 0));
  const std::string rule = Repeat("\u2500", inner - 1 - TextColumns(head));
  lines.push_back(rightToLeft
                      ? "\u250C" + rule + " " + head + " \u2500\u2510"
                      : "\u250C\u2500 " + head + " " + rule + "\u2510");
  for (const std::string& line : body)
    lines.push_back("\u2502 " + Fit(line, inner) + " \u2502");
  lines.push_back("\u2514" + Repeat("\u2500", inner + 2) + "\u2518");
  return lines;
}

// The bar, filled from the left; or, for a language written right to
// left, from the right, the percentage then at its left.
std::string Bar(const ViewState& bar, int cells, bool rightToLeft = false) {
  float fraction = bar.maxValue > 0 ? bar.value / bar.maxValue : 1.0f;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  std::string percent;
  int barCells = cells;
  if (cells >= 10) {
    percent = std::to_string(static_cast<int>(fraction * 100.0f)) + "%";
    percent.insert(0, 5 - percent.size(), ' ');
    barCells = cells - 5;
  }
  const long eighths = std::lround(fraction * static_cast<float>(barCells) * 8);
  const int full = static_cast<int>(eighths / 8);
  const int part = static_cast<int>(eighths % 8);
  if (rightToLeft) {
    // Only a right half block fills a cell from its right edge.
    const bool half = part >= 4;
    std::string out = percent.substr(percent.find_first_not_of(' ') == std::string::npos
                                         ? percent.size()
                                         : percent.find_first_not_of(' '));
    out.append(percent.size() - out.size(), ' ');
    out += Repeat("\u2591", barCells - full - (half ? 1 : 0));
    if (half) out += "\u2590";
    return out + Repeat("\u2588", full);
  }
  std::string out = Repeat("\u2588", full);
  out += kPartial[part];
  out += Repeat("\u2591", barCells - full - (part > 0 ? 1 : 0));
  return out + percent;
}

// The labels of one row read right to left, ending at column `end`: the
// first (a caption) rightmost and whole, each next one to its left, the
// last shortened to what is left of the line; empty when even the
// labels before the last do not fit, for the caller to lay the row out
// as it does left to right.
std::string MirroredLabels(const std::vector<std::string>& labels, int end) {
  std::vector<std::string> placed;
  int used = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    const int gap = placed.empty() ? 0 : 1;
    const bool last = i + 1 == labels.size();
    const int room = end - used - gap;
    if (!last && TextColumns(labels[i]) > room) return {};
    placed.push_back(Shortened(labels[i], std::max(room, 0)));
    used += gap + TextColumns(placed.back());
  }
  std::string line(static_cast<size_t>(std::max(end - used, 0)), ' ');
  for (size_t i = placed.size(); i-- > 0;)
    line += placed[i] + (i > 0 ? " " : "");
  return line;
}

// The labels of one row, from column `at` of lines `inner` wide, one
// space between two: each whole while it fits, the last one shortened
// to the rest of the line when enough of it shows there; else a label
// begins a line of its own below. Only a label too wide for a line of
// its own is cut (a caption before a name never is, but on a terminal
// too narrow for it).
std::vector<std::string> LabelLines(const std::vector<std::string>& labels,
                                    int at, int inner) {
  // Fewer columns than this of a name, with its ellipsis, read as noise.
  constexpr int kShortestCut = 6;
  std::vector<std::string> lines;
  std::string line;
  int used = at;
  for (size_t i = 0; i < labels.size(); ++i) {
    const std::string& text = labels[i];
    if (text.empty()) continue;
    const bool first = line.empty();
    const int start = first ? at : used + 1;
    const int width = TextColumns(text);
    const bool last = i + 1 == labels.size();
    if (!first && width > inner - start &&
        !(last && inner - start >= kShortestCut)) {
      lines.push_back(line);
      line.clear();
      --i;  // again, on the new line
      continue;
    }
    const std::string placed = Shortened(text, std::max(inner - start, 0));
    line.append(static_cast<size_t>(start - (first ? 0 : used)), ' ');
    line += placed;
    used = start + TextColumns(placed);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// In place of an alert that does not fit: what size shows it, wrapped
// into what there is, the last line marked as cut when even that is
// more than the rows.
std::vector<std::string> TooSmall(int needColumns, int needRows, int columns,
                                  int rows) {
  // TRANSLATORS: the terminal's columns and lines, as in 80x24.
  const std::string said = Formatted(
      _("Terminal too small for the alert: make it %dx%d or larger. Esc "
        "dismisses it."),
      needColumns, needRows);
  std::vector<std::string> lines = Wrap(said, std::max(columns, 1));
  const size_t most = static_cast<size_t>(std::max(rows, 1));
  if (lines.size() > most) {
    lines.resize(most);
    lines.back() = Shortened(lines.back() + " " + std::string(kEllipsis),
                             columns);
  }
  for (std::string& line : lines)
    line = TerminalScreen::kDimOn + line + TerminalScreen::kDimOff;
  return lines;
}

}  // namespace

std::vector<std::string> WindowBox(const WindowSnapshot& window, int columns) {
  const float widthPx = window.frame.Width() + 1;
  const float heightPx = window.frame.Height() + 1;
  // As wide as the terminal lets it be, up to a width that still reads
  // as one box: names are cut only where the terminal ends.
  const int inner = std::clamp(columns - 4, 4, kWindowColumns);
  const float scale = static_cast<float>(inner) / std::max(widthPx, 1.0f);
  const auto column = [&](float px) {
    return std::clamp(static_cast<int>(std::lround(px * scale)), 0, inner);
  };
  // A language written right to left reads the window mirrored.
  const bool rightToLeft = RightToLeftLanguage();

  std::vector<const ViewState*> shown;
  for (const ViewState& view : window.views) {
    if (view.kind == ViewState::kPlain) continue;
    if (view.frame.left >= widthPx || view.frame.top >= heightPx) continue;
    shown.push_back(&view);
  }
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
    while (end < shown.size() &&
           shown[end]->frame.top < shown[first]->frame.top + 10)
      ++end;
    std::vector<std::string> labels;
    int at = -1;
    for (size_t i = first; i < end; ++i) {
      if (shown[i]->kind != ViewState::kString) continue;
      if (at < 0) at = column(shown[i]->frame.left);
      labels.push_back(Sanitize(shown[i]->text));
    }
    std::vector<std::string> lines;
    if (rightToLeft && !labels.empty()) {
      const std::string mirrored = MirroredLabels(labels, inner - std::max(at, 0));
      if (!mirrored.empty()) lines.push_back(mirrored);
    }
    if (lines.empty()) lines = LabelLines(labels, std::max(at, 0), inner);
    if (lines.empty() && end == first) lines.emplace_back();
    body.insert(body.end(), lines.begin(), lines.end());
    for (size_t i = first; i < end; ++i) {
      const ViewState& bar = *shown[i];
      if (bar.kind != ViewState::kStatusBar) continue;
      const int left = column(bar.frame.left);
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
        const int room = right - left - TextColumns(trailing) - 1;
        line += FitShortened(words, std::max(room, 0)) + " " + trailing;
        body.push_back(line);
      }
      body.push_back(rightToLeft
                         ? std::string(static_cast<size_t>(inner - right), ' ') +
                               Bar(bar, right - left, true)
                         : std::string(static_cast<size_t>(left), ' ') +
                               Bar(bar, right - left));
    }
    first = end;
  }
  if (body.empty()) body.emplace_back();
  return Framed(window.title, body, inner, rightToLeft);
}

AlertPicture AlertBox(const AlertModel& alert, int highlighted,
                      bool initials, int columns, int rows) {
  std::vector<std::string> buttons;
  int buttonColumns = 0;
  int widest = 0;
  for (const std::string& label : alert.buttons)
    widest = std::max(widest, TextColumns(Sanitize(label)));
  int widestFace = 0;
  for (size_t i = 0; i < alert.buttons.size(); ++i) {
    std::string label = Sanitize(alert.buttons[i]);
    if (alert.width == B_WIDTH_FROM_WIDEST) label = Fit(label, widest);
    std::string face = label;
    if (initials) {
      size_t first = 0;
      if (!label.empty()) NextCharacter(label, &first);
      face = TerminalScreen::kUnderlineOn + label.substr(0, first) +
             TerminalScreen::kUnderlineOff + label.substr(first);
    }
    face = "[ " + face + " ]";
    if (static_cast<int>(i) == highlighted)
      face = TerminalScreen::kReverseOn + face + TerminalScreen::kReverseOff;
    buttonColumns += TextColumns(face) + (i > 0 ? 2 : 0);
    widestFace = std::max(widestFace, TextColumns(face));
    buttons.push_back(face);
  }
  const int natural = std::max(kAlertTextColumns, buttonColumns + 2);
  const int widestInner = std::max(columns - 4, 1);
  const std::string text = WithoutIsolates(alert.text);
  const std::string hint = KeysHint(alert.buttons.size(), initials);

  // The frame, the text and the buttons at `inner` columns inside.
  struct Layout {
    std::vector<std::string> text;
    std::vector<std::string> buttonRows;
    int Rows() const {
      return static_cast<int>(2 + text.size() + buttonRows.size());
    }
  };
  const auto layOut = [&](int inner) {
    Layout layout;
    // Buttons in rows at the right, as many to a row as fit, in order;
    // mirrored for a language written right to left: at the left, the
    // default one first.
    std::string row;
    std::vector<std::string> ordered = buttons;
    if (alert.rightToLeft) std::reverse(ordered.begin(), ordered.end());
    for (const std::string& face : ordered) {
      if (!row.empty() && TextColumns(row) + 2 + TextColumns(face) > inner) {
        layout.buttonRows.push_back(row);
        row.clear();
      }
      row += (row.empty() ? "" : "  ") + face;
    }
    layout.buttonRows.push_back(row);
    for (std::string& line : layout.buttonRows) {
      if (alert.rightToLeft) continue;
      line.insert(0,
                  static_cast<size_t>(std::max(inner - TextColumns(line), 0)),
                  ' ');
    }
    // Line feeds that end the text make no rows: the one blank row before
    // the buttons is the box's own.
    std::vector<std::string> wrapped = Wrap(text, std::max(inner - 2, 1));
    while (wrapped.size() > 1 && wrapped.back().empty()) wrapped.pop_back();
    for (const std::string& line : wrapped) {
      const size_t pad = alert.rightToLeft
          ? static_cast<size_t>(std::max(inner - 1 - TextColumns(line), 1))
          : 1;
      layout.text.push_back(std::string(pad, ' ') + line);
    }
    return layout;
  };

  // The box keeps its usual width while the whole of it fits the rows;
  // on a short terminal it grows wider, so the text takes fewer lines.
  // Nothing of the text or the buttons is ever left out: a key answers
  // only what the person could read.
  int inner = std::min(natural, widestInner);
  Layout layout = layOut(inner);
  if (widestFace <= widestInner) {
    while (layout.Rows() > rows && inner < widestInner) {
      ++inner;
      layout = layOut(inner);
    }
  }
  if (widestFace > widestInner || layout.Rows() > rows) {
    // The size that shows it: at least the usual width, and the rows the
    // box then takes; both counted as the terminal's, which is larger
    // than the region by the screen's margin.
    const int needInner = std::max(std::max(natural, widestFace), widestInner);
    const int needColumns = needInner + 4 + TerminalScreen::kMargin;
    const int needRows = layOut(needInner).Rows() + TerminalScreen::kMargin;
    return AlertPicture{TooSmall(needColumns, needRows, columns, rows), false};
  }

  // The hint below the box, when there is room: whole, else in its
  // short form; then the blank rows around the text, when there is
  // room for them too.
  std::vector<std::string> hints;
  for (const std::string& line : Wrap(hint, std::max(columns - 1, 1)))
    hints.push_back(TerminalScreen::kDimOn + (" " + line) +
                    TerminalScreen::kDimOff);
  const int room = rows - layout.Rows();
  if (static_cast<int>(hints.size()) > room) {
    hints = {TerminalScreen::kDimOn +
             Shortened(" Tab/Enter/" + Digits(alert.buttons.size()) + "/Esc",
                       columns) +
             TerminalScreen::kDimOff};
  }
  if (static_cast<int>(hints.size()) > room) hints.clear();
  const bool blanks = room - static_cast<int>(hints.size()) >= 2;

  std::vector<std::string> body;
  if (blanks) body.emplace_back();
  body.insert(body.end(), layout.text.begin(), layout.text.end());
  if (blanks) body.emplace_back();
  body.insert(body.end(), layout.buttonRows.begin(), layout.buttonRows.end());

  std::string icon;
  switch (alert.type) {
    case B_INFO_ALERT: icon = "(i)"; break;
    case B_IDEA_ALERT: icon = "(?)"; break;
    case B_WARNING_ALERT:
    case B_STOP_ALERT: icon = "(!)"; break;
    case B_EMPTY_ALERT: break;
  }
  // The mark stands where the reading starts.
  std::string title = alert.title;
  if (!icon.empty())
    title = alert.rightToLeft ? title + " " + icon : icon + " " + title;
  std::vector<std::string> lines =
      Framed(title, body, inner, alert.rightToLeft);
  lines.insert(lines.end(), hints.begin(), hints.end());
  return AlertPicture{std::move(lines), true};
}

std::string StopHint(int columns) {
  return TerminalScreen::kDimOn +
         Shortened(" " + std::string(_("Esc stops")), columns) +
         TerminalScreen::kDimOff;
}

// Plain ASCII: a terminal without arrow glyphs in its font still reads it.
std::string KeysHint(size_t buttons, bool initials) {
  // TRANSLATORS: the keys an alert on the terminal takes; %s is "1" or
  // "1-3", the digits that choose a button.
  return Formatted(initials ? _("Left/Right/Tab move, Enter chooses, %s or "
                                "initial, Esc dismisses")
                            : _("Left/Right/Tab move, Enter chooses, %s, Esc "
                                "dismisses"),
                   Digits(buttons));
}

}  // namespace BPrivate
