// SampleWindow: the one window shape the kit's and the displays' tests
// draw. A titled window at 100,100 with 201 x 61 pixels of content, not
// resizable, closable or zoomable, whose background view (larger than
// the window) holds a caption, a label and a status bar, laid out in a
// row above the bar. A kStep message sets the label from its "label"
// string, when it has one, and advances the bar by one.
//
// Threading: as any BWindow. The view pointers are for the test to use
// with the window locked, or before the first Show.
#pragma once

#include <GraphicsDefs.h>
#include <Window.h>

#include <atomic>

class BMessage;
class BStatusBar;
class BStringView;
class BView;

namespace BPrivate {

// What a sample window shows; a test changes what it looks at.
struct SampleWindowLook {
  const char* title = "Sample";
  rgb_color background{216, 216, 216, 255};
  const char* caption = "Caption";
  const char* label = nullptr;
  float maxValue = 100;
  float value = 0;
};

class SampleWindow : public BWindow {
 public:
  static constexpr uint32 kStep = 'step';

  using Look = SampleWindowLook;

  // `deleted`, when given, is set by the destructor.
  explicit SampleWindow(const Look& look = Look(),
                        std::atomic<bool>* deleted = nullptr);
  ~SampleWindow() override;

  void MessageReceived(BMessage* message) override;

  BView* background;
  BStringView* caption;
  BStringView* label;
  BStatusBar* bar;

 private:
  std::atomic<bool>* fDeleted;
};

}  // namespace BPrivate
