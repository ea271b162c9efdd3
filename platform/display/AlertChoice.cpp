/*
 * Settles which button an alert's keys or clicks choose. The constructor works out the initials
 * once, as either one per label in button order or none, so that a match's position in fInitials
 * is the button's index. Press and Choose both answer through Settle, and both check fAnswered
 * first, so the first answer stands.
 */
#include "display/AlertChoice.h"

#include "support/SafeText.h"

#include <algorithm>

namespace BPrivate {

char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  // U+00C0..U+00DE are the capitals of U+00E0..U+00FE, but for the
  // multiplication sign, which has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

char32_t InitialOf(std::string_view label) {
  const std::string safe = Sanitize(label);
  if (safe.empty()) return 0;
  size_t pos = 0;
  return FoldCase(NextCodePoint(safe, &pos));
}

// fFocus is computed from fCount, so fCount must stay declared before it in the class. No labels
// give a focus of -1, which Press returns before using.
AlertChoice::AlertChoice(const std::vector<std::string>& labels)
    : fCount(static_cast<int32>(labels.size())), fFocus(fCount - 1) {
  for (const std::string& label : labels) {
    const char32_t initial = InitialOf(label);
    // U+FFFD stands for whatever could not be shown: not a key to type.
    const bool usable = initial != 0 && initial != ' ' && initial != 0xFFFD &&
                        !(initial >= '0' && initial <= '9');
    if (!usable || std::find(fInitials.begin(), fInitials.end(), initial) !=
                       fInitials.end()) {
      // One unusable label turns initials off for the whole alert, so those gathered so far go
      // too.
      fInitials.clear();
      return;
    }
    fInitials.push_back(initial);
  }
}

bool AlertChoice::Press(const AlertKey& key) {
  if (fAnswered || fCount <= 0) return false;
  switch (key.kind) {
    case AlertKey::kEnter: Settle(fFocus); break;
    case AlertKey::kEscape: Settle(-1); break;
    case AlertKey::kNext: fFocus = (fFocus + 1) % fCount; break;
    // Adding fCount keeps the remainder from going negative: from focus 0 of three, (0 + 3 - 1) %
    // 3 is 2.
    case AlertKey::kPrevious: fFocus = (fFocus + fCount - 1) % fCount; break;
    case AlertKey::kCharacter: {
      const char32_t c = key.character;
      if (c == ' ') {
        Settle(fFocus);
      } else if (c >= '1' && c < static_cast<char32_t>('1' + fCount)) {
        Settle(static_cast<int32>(c - '1'));
      } else if (c != 0) {
        // A digit past the last button lands here too and finds nothing, since the constructor
        // stores no digits.
        auto at = std::find(fInitials.begin(), fInitials.end(), FoldCase(c));
        if (at != fInitials.end())
          Settle(static_cast<int32>(at - fInitials.begin()));
      }
      break;
    }
  }
  return fAnswered;
}

void AlertChoice::Choose(int32 index) {
  if (!fAnswered && index >= 0 && index < fCount) Settle(index);
}

void AlertChoice::Settle(int32 answer) {
  fAnswered = true;
  fAnswer = answer;
}

}  // namespace BPrivate
