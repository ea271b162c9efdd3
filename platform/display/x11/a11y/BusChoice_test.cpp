// Which bus the X11 display registers with, from the facts at hand.
#include "display/x11/a11y/BusChoice.h"

#include <gtest/gtest.h>

namespace BPrivate {
namespace {

TEST(BusChoiceTest, PicksTheFirstBusNamedAndNeverStartsOne) {
  struct Case {
    // Printed with a mismatch, to tell which row it was.
    const char* what;
    BusFacts facts;
    BusChoice expected;
  };
  // Each row lists the facts in the order of BusFacts' fields, so moving a field there shifts the
  // meaning of every row. An expected {} is the default BusChoice: kNone with an empty address.
  const Case cases[] = {
      {"nothing at all: no bus", {}, {}},
      {"the environment's address",
       {"", "unix:path=/a", "", "unix:path=/s", ""},
       {BusChoice::kKnown, "unix:path=/a"}},
      {"the environment before the root window",
       {"", "unix:path=/a", "unix:path=/x", "", ""},
       {BusChoice::kKnown, "unix:path=/a"}},
      {"the root window's property",
       {"", "", "unix:path=/x", "unix:path=/s", ""},
       {BusChoice::kKnown, "unix:path=/x"}},
      {"a session bus only: ask it",
       {"", "", "", "unix:path=/s", "/run/u/bus"},
       {BusChoice::kAskSession, "unix:path=/s"}},
      {"the runtime folder's bus socket",
       {"", "", "", "", "/run/u/bus"},
       {BusChoice::kAskSession, "unix:path=/run/u/bus"}},
      {"NO_AT_BRIDGE=1 wins over every address",
       {"1", "unix:path=/a", "unix:path=/x", "unix:path=/s", "/run/u/bus"},
       {}},
      {"NO_AT_BRIDGE other than 1 changes nothing",
       {"0", "", "unix:path=/x", "", ""},
       {BusChoice::kKnown, "unix:path=/x"}},
  };
  // The defaulted operator== compares kind and address together. EXPECT_EQ goes on after a
  // mismatch, so one run shows all the rows that fail.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseBus(c.facts), c.expected) << c.what;
}

}  // namespace
}  // namespace BPrivate
