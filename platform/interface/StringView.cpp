#include <StringView.h>

BStringView::BStringView(BRect frame, const char* name, const char* text,
                         uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags),
      fText(text != nullptr ? text : "") {}

void BStringView::SetText(const char* text) {
  fText = text != nullptr ? text : "";
  Invalidate();
}
