/*
 * Builds the line-by-line form of alerts and windows as strings and writes nothing itself. An
 * alert is wrapped over as many lines as it needs, while a window is joined word by word into one
 * line and cut to the width. The screen compares lines by position with those written last, so a
 * stable order keeps unchanged lines from being written again.
 */
#include "display/terminal/TerminalPlain.h"

#include "display/terminal/TerminalBoxes.h"
#include "display/terminal/TerminalText.h"
#include "support/Translation.h"

#include <algorithm>

namespace BPrivate {
namespace {

void AddWrapped(const std::string& text, int columns,
                std::vector<std::string>* lines) {
  for (std::string& line : Wrap(text, columns)) lines->push_back(std::move(line));
}

// Skipping empty words keeps a bar's unset labels from leaving double spaces.
void AddWord(const std::string& word, std::string* line) {
  if (word.empty()) return;
  if (!line->empty()) *line += ' ';
  *line += word;
}

}  // namespace

std::vector<std::string> PlainAlert(const AlertModel& alert, int focus,
                                    bool initials, int columns) {
  std::vector<std::string> lines;
  if (!alert.title.empty()) AddWrapped(alert.title + ":", columns, &lines);
  AddWrapped(WithoutIsolates(alert.text), columns, &lines);
  for (size_t i = 0; i < alert.buttons.size(); ++i)
    AddWrapped("  " + std::to_string(i + 1) + ") " + alert.buttons[i],
               columns, &lines);
  AddWrapped(Formatted(_("Keys: %s"), KeysHint(alert.buttons.size(), initials)),
             columns, &lines);
  // Shortened, not wrapped, so a long label cannot change the number of lines. A focus outside the
  // buttons, such as -1, adds no line.
  if (focus >= 0 && static_cast<size_t>(focus) < alert.buttons.size())
    lines.push_back(Shortened(
        Sanitize(Formatted(_("Enter chooses: %s"),
                           alert.buttons[static_cast<size_t>(focus)])),
        columns));
  return lines;
}

std::string PlainWindow(const WindowSnapshot& window, int columns) {
  std::string line = Sanitize(window.title);
  if (!line.empty()) line += ":";
  for (const ViewState& view : window.views) {
    switch (view.kind) {
      case ViewState::kPlain: break;
      case ViewState::kString: AddWord(Sanitize(view.text), &line); break;
      case ViewState::kStatusBar: {
        for (const std::string* part : {&view.label, &view.text,
                                        &view.trailingText,
                                        &view.trailingLabel})
          AddWord(Sanitize(*part), &line);
        // A maximum of zero or less counts as full, which also avoids dividing by zero.
        float fraction = view.maxValue > 0 ? view.value / view.maxValue : 1.0f;
        fraction = std::clamp(fraction, 0.0f, 1.0f);
        // The cast drops the fraction: 2 of 3 gives 66%.
        AddWord(std::to_string(static_cast<int>(fraction * 100.0f)) + "%",
                &line);
        break;
      }
    }
  }
  return Shortened(line, columns);
}

}  // namespace BPrivate
