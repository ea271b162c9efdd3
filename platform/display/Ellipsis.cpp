#include "display/Ellipsis.h"

#include <vector>

namespace BPrivate {

std::string Ellipsize(std::string_view safe, int width,
                      const TextMeasure& measure, const TextCuts& cutsOf) {
  if (measure(safe) <= width) return std::string(safe);
  // A cut keeps what is before it.
  const std::vector<size_t> cuts = cutsOf(safe);
  const auto shortened = [&](size_t cut) {
    std::string_view kept = safe.substr(0, cut);
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    // A name cut short ends before the ellipsis, which belongs to the
    // sentence around it.
    return Reisolated(kept, 0) + std::string(kEllipsis);
  };
  if (measure(shortened(0)) > width) return {};
  // Widths grow with the cut: the last cut that fits, by halving.
  size_t good = 0, bad = cuts.size() - 1;  // the whole text did not fit
  while (bad - good > 1) {
    const size_t middle = good + (bad - good) / 2;
    if (measure(shortened(cuts[middle])) <= width) {
      good = middle;
    } else {
      bad = middle;
    }
  }
  return shortened(cuts[good]);
}

}  // namespace BPrivate
