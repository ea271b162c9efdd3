#include "OutcomeAlert.h"

#include "display/DisplayObserver.h"
#include "support/Translation.h"

#include <Alert.h>

namespace {

constexpr size_t kMostLines = 10;

const char* Heading(Ending ending) {
  switch (ending) {
    case Ending::kStayed:
      return _("Not everything was removed.");
    case Ending::kRefused:
      return _("Nothing was removed.");
    case Ending::kStopped:
      return _("The removal stopped.");
  }
  return "";
}

}  // namespace

std::string OutcomeAlertText(Ending ending,
                             const std::vector<std::string>& lines) {
  std::string text = std::string(Heading(ending)) + "\n";
  for (size_t i = 0; i < lines.size() && i < kMostLines; ++i)
    text += "\n" + lines[i];
  if (lines.size() > kMostLines) {
    const size_t more = lines.size() - kMostLines;
    // TRANSLATORS: after the first ten lines, how many lines more there
    // are.
    text += "\n" + BPrivate::Formatted(ngettext("and %zu more", "and %zu more",
                                                 more),
                                        more);
  }
  return text;
}

void ShowOutcomeOnX11(const std::string& title, Ending ending,
                      const std::vector<std::string>& lines) {
  if (BPrivate::CurrentDisplayKind() != BPrivate::DisplayKind::kX11) return;
  const std::string text = OutcomeAlertText(ending, lines);
  (new BAlert(title.c_str(), text.c_str(), _("OK"), nullptr, nullptr,
              B_WIDTH_AS_USUAL,
              ending == Ending::kRefused ? B_WARNING_ALERT : B_STOP_ALERT))
      ->Go();
}
