// Colours.
#pragma once

#include <SupportDefs.h>

// A default-made colour is opaque black, and equality counts alpha as well as the three channels.
struct rgb_color {
  uint8 red = 0;
  uint8 green = 0;
  uint8 blue = 0;
  uint8 alpha = 255;
  bool operator==(const rgb_color&) const = default;
};

inline rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255) {
  return rgb_color{r, g, b, a};
}
