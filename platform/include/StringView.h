// BStringView: a one-line text label. It keeps its own copy of the text.
#pragma once

#include <View.h>

#include <string>

class BStringView : public BView {
 public:
  BStringView(BRect frame, const char* name, const char* text,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW);

  void SetText(const char* text);
  const char* Text() const { return fText.c_str(); }

 private:
  std::string fText;
};
