// AlertChoice: which button an alert's keys choose, the same on every
// display. A display translates its own input into AlertKey and paints
// Focus(); everything else is decided here.
//
// Keys: Enter and Space choose the focused button (the last, the
// default, at first); the digits 1 to 3 choose by position; Tab, Right
// and Down move the focus on, Shift-Tab, Left and Up back, both
// wrapping; Escape dismisses (-1, which no caller takes as a yes). A
// label's first character, case folded, chooses it, but only when every
// label has one, no two share it and none is a digit or a space, so
// that an initial never contradicts the position keys or the choosing
// keys. Once answered,
// further keys change nothing.
//
// Pure and single-threaded: one per alert, owned by whoever reads its
// keys.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

struct AlertKey {
  enum Kind { kEnter, kEscape, kNext, kPrevious, kCharacter };
  Kind kind = kCharacter;
  char32_t character = 0;  // kCharacter: the code point typed
};

class AlertChoice {
 public:
  explicit AlertChoice(const std::vector<std::string>& labels);

  // Applies one key; true when it answered the alert.
  bool Press(const AlertKey& key);
  // Chooses button `index` directly (a click); ignored out of range.
  void Choose(int32 index);

  int32 Focus() const { return fFocus; }
  bool IsAnswered() const { return fAnswered; }
  // The chosen button's index, or -1 when dismissed; -1 while open.
  int32 Answer() const { return fAnswer; }
  // True when labels' initials choose them (worth marking on screen).
  bool HasInitials() const { return !fInitials.empty(); }

 private:
  void Settle(int32 answer);

  int32 fCount;
  int32 fFocus;
  bool fAnswered = false;
  int32 fAnswer = -1;
  std::vector<char32_t> fInitials;  // empty: initials choose nothing
};

// The character a label is chosen by, before the rules above: its first
// code point after Sanitize, case folded; 0 for an empty label.
char32_t InitialOf(std::string_view label);

// Simple case folding for the scripts the initials see most: ASCII and
// the Latin-1 letters. Anything else is its own fold.
char32_t FoldCase(char32_t c);

}  // namespace BPrivate
