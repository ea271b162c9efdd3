// The order a line of text is seen in, by the bidirectional algorithm
// (FriBidi): a line that begins, at its first strong character, with a
// right-to-left one is a right-to-left paragraph (a name alone in a
// label reads as its script does); runs of the other direction inside
// it, digits among right-to-left letters and paired brackets are
// resolved as the algorithm says. Each line is a paragraph of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

// Bytes [begin, end) of a line at one embedding level; odd levels read
// right to left.
struct BidiRun {
  size_t begin = 0, end = 0;
  int level = 0;
  bool RightToLeft() const { return level % 2 != 0; }
};

// The runs of `safe` (see support/SafeText.h), left to right as seen.
std::vector<BidiRun> VisualRuns(std::string_view safe);

// `safe` as seen from left to right: the runs of VisualRuns, those that
// read right to left reversed character by character (marks stay after
// their base) with their brackets mirrored: the order a test can read.
std::string VisualOrder(std::string_view safe);

}  // namespace BPrivate
