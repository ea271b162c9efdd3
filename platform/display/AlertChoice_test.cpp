// Which button a run of keys chooses: one table for every display.
#include "display/AlertChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BPrivate {
namespace {

// Answer() is -1 both while open and when dismissed, so the table needs a value of its own to tell
// the two apart.
constexpr int32 kOpen = -2;  // the keys answered nothing yet

// The braces fill AlertKey in member order, kind then character; Press reads the character for
// kCharacter alone.
AlertKey Enter() { return {AlertKey::kEnter, 0}; }
AlertKey Escape() { return {AlertKey::kEscape, 0}; }
AlertKey Next() { return {AlertKey::kNext, 0}; }
AlertKey Back() { return {AlertKey::kPrevious, 0}; }
AlertKey Typed(char32_t c) { return {AlertKey::kCharacter, c}; }

// Each row plays its keys on a new AlertChoice and checks both the answer and where the focus
// ended. A digit or an initial answers without moving the focus: '1' of two buttons gives answer 0
// while the focus stays at 1.
TEST(AlertChoiceTest, KeysChooseFocusOrDismiss) {
  const std::vector<std::string> two{"Cancel", "Proceed"};
  const std::vector<std::string> three{"Register", "Homepage", "Godspeed"};
  // Both fold to 'p', so this pair has no initials; typing 'p' leaves the alert open for Enter to
  // answer.
  const std::vector<std::string> alike{"Print", "preview"};
  // With a single button Next stays put, as (0 + 1) % 1 is 0, and a typed 'o' matches the folded
  // 'O'.
  const std::vector<std::string> one{"OK"};
  struct Case {
    const char* name;
    // Points at one of the vectors above, which outlive the table.
    const std::vector<std::string>* labels;
    std::vector<AlertKey> keys;
    int32 answer;  // kOpen: still asking
    int32 focus;
  };
  const Case cases[] = {
      {"nothing typed: the default has the focus", &two, {}, kOpen, 1},
      {"Enter: the default", &two, {Enter()}, 1, 1},
      {"Space: the focused one", &two, {Back(), Typed(' ')}, 0, 0},
      {"Escape: none", &two, {Escape()}, -1, 1},
      {"Next wraps to the first", &two, {Next(), Enter()}, 0, 0},
      {"Back then Next", &two, {Back(), Next(), Enter()}, 1, 1},
      {"Back twice of three", &three, {Back(), Back(), Enter()}, 0, 0},
      {"Next of three wraps", &three, {Next(), Enter()}, 0, 0},
      {"Tab Tab of three", &three, {Next(), Next(), Enter()}, 1, 1},
      {"digit 1", &two, {Typed('1')}, 0, 1},
      {"digit 2", &two, {Typed('2')}, 1, 1},
      {"digit 3 of three", &three, {Typed('3')}, 2, 2},
      {"a digit past the buttons does nothing", &two, {Typed('3')}, kOpen, 1},
      {"digit 0 does nothing", &two, {Typed('0')}, kOpen, 1},
      {"initial", &two, {Typed('c')}, 0, 1},
      {"initial, upper case", &two, {Typed('P')}, 1, 1},
      {"initial of three", &three, {Typed('h')}, 1, 2},
      {"last initial of three", &three, {Typed('g')}, 2, 2},
      {"no such initial", &two, {Typed('x'), Typed(0)}, kOpen, 1},
      {"shared initials choose nothing", &alike, {Typed('p')}, kOpen, 1},
      {"shared initials, then Enter", &alike, {Typed('p'), Enter()}, 1, 1},
      {"one button", &one, {Next(), Typed('o')}, 0, 0},
      {"keys after the answer change nothing", &two,
       {Typed('c'), Typed('p'), Escape()}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlertChoice choice(*c.labels);
    // Keys go on being sent after an answer, which the last row relies on: 'c' answers 0, then 'p'
    // and Escape must leave it.
    for (const AlertKey& key : c.keys) choice.Press(key);
    EXPECT_EQ(choice.IsAnswered() ? choice.Answer() : kOpen, c.answer);
    EXPECT_EQ(choice.Focus(), c.focus);
  }
}

TEST(AlertChoiceTest, InitialsChooseOnlyWhenEveryLabelHasItsOwn) {
  struct Case {
    std::vector<std::string> labels;
    bool initials;
  };
  const Case cases[] = {
      {{"Cancel", "Proceed"}, true},
      {{"Print", "preview"}, false},  // folded alike
      {{"", "OK"}, false},
      {{"2 files", "1 file"}, false},  // would fight the position keys
      {{" padded", "OK"}, false},
      {{"\u00C9diter", "\u00E9crire"}, false},  // Latin-1 folds too
      {{"\u00C9diter", "Fermer"}, true},
  };
  for (const Case& c : cases) {
    // The trace reads two labels, so a row with fewer would index past the end.
    SCOPED_TRACE(c.labels[0] + " / " + c.labels[1]);
    EXPECT_EQ(AlertChoice(c.labels).HasInitials(), c.initials);
  }
  // The capital is U+00C9, and 0xC9 + 0x20 is 0xE9, the code point typed below.
  AlertChoice accented({"\u00C9diter", "Fermer"});
  EXPECT_TRUE(accented.Press(Typed(0xE9)));  // typed small, label capital
  EXPECT_EQ(accented.Answer(), 0);
}

TEST(AlertChoiceTest, ClicksChooseInRangeOnlyAndOnce) {
  AlertChoice choice({"Cancel", "Proceed"});
  // 2 is the first index past two buttons. -1 must be ignored as well: Escape dismisses an alert,
  // Choose cannot.
  choice.Choose(2);
  choice.Choose(-1);
  EXPECT_FALSE(choice.IsAnswered());
  choice.Choose(0);
  // In range, but the alert is already answered, so the 0 stays.
  choice.Choose(1);
  EXPECT_EQ(choice.Answer(), 0);
}

}  // namespace
}  // namespace BPrivate
