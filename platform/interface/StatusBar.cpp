// BStatusBar: a progress bar's value, labels and texts, for the display.
#include <StatusBar.h>

namespace {
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label,
                       const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLabel(OrEmpty(label)),
      fTrailingLabel(OrEmpty(trailingLabel)) {}

void BStatusBar::SetMaxValue(float max) {
  fMax = max;
  Invalidate();
}

void BStatusBar::Update(float delta, const char* text,
                        const char* trailingText) {
  // The bar goes no further than full; a later, larger maximum starts
  // from the full value reached.
  fValue += delta;
  if (fValue > fMax) fValue = fMax;
  if (text != nullptr) fText = text;
  if (trailingText != nullptr) fTrailingText = trailingText;
  Invalidate();
}

void BStatusBar::Reset(const char* label, const char* trailingLabel) {
  fValue = 0;
  fLabel = OrEmpty(label);
  fTrailingLabel = OrEmpty(trailingLabel);
  fText.clear();
  fTrailingText.clear();
  Invalidate();
}

