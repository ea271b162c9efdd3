#include <StringView.h>

#include "support/Translation.h"

// The text a view is made with is a caption the program wrote, looked up
// in the person's language; a text set later (a file name) is shown as
// it is.
BStringView::BStringView(BRect frame, const char* name, const char* text,
                         uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags),
      fText(BPrivate::Translated(text != nullptr ? text : "")) {}

void BStringView::SetText(const char* text) {
  fText = text != nullptr ? text : "";
  Invalidate();
}
