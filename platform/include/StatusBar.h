// BStatusBar: a bar that fills from 0 towards its maximum (100 at first).
// A value beyond the maximum shows a full bar.
#pragma once

#include <View.h>

#include <string>

class BStatusBar : public BView {
 public:
  BStatusBar(BRect frame, const char* name, const char* label = nullptr,
             const char* trailingLabel = nullptr);

  void SetMaxValue(float max);
  float MaxValue() const { return fMax; }
  float CurrentValue() const { return fValue; }

  // Adds `delta` to the value, stopping at the maximum; a non-null text
  // replaces the bar's text. SetMaxValue keeps the value reached.
  void Update(float delta, const char* text = nullptr,
              const char* trailingText = nullptr);
  void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);
  rgb_color BarColor() const { return fBarColor; }

  const char* Label() const { return fLabel.c_str(); }
  const char* TrailingLabel() const { return fTrailingLabel.c_str(); }
  const char* Text() const { return fText.c_str(); }
  const char* TrailingText() const { return fTrailingText.c_str(); }

 private:
  float fValue = 0;
  float fMax = 100;
  rgb_color fBarColor{50, 150, 255, 255};
  std::string fLabel, fTrailingLabel, fText, fTrailingText;
};
