/*
 * Builds a small fixed window from a Look and lets a test drive it by message. The constructor
 * assembles the whole view tree before attaching it to the window, and MessageReceived then
 * changes the label and bar made there.
 */
#include "SampleWindow.h"

#include <Message.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>

namespace BPrivate {

SampleWindow::SampleWindow(const Look& look, std::atomic<bool>* deleted)
    : BWindow(BRect(100, 100, 300, 160), look.title, B_TITLED_WINDOW,
              B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE),
      fDeleted(deleted) {
  background = new BView(BRect(0, 0, 400, 400), "background",
                         B_FOLLOW_ALL_SIDES, B_NAVIGABLE);
  background->SetViewColor(look.background.red, look.background.green,
                           look.background.blue, 0);
  caption = new BStringView(BRect(5, 0, 65, 20), "caption", look.caption);
  background->AddChild(caption);
  label = new BStringView(BRect(65, 0, 195, 20), "label", look.label);
  background->AddChild(label);
  bar = new BStatusBar(BRect(5, 20, 195, 40), "bar");
  bar->SetMaxValue(look.maxValue);
  // Update adds to the bar's value, which starts at 0, so the delta given here becomes the value
  // itself.
  if (look.value != 0) bar->Update(look.value);
  background->AddChild(bar);
  AddChild(background);
}

SampleWindow::~SampleWindow() {
  // Set before the BWindow part is destroyed; the flag must outlive the window.
  if (fDeleted != nullptr) *fDeleted = true;
}

void SampleWindow::MessageReceived(BMessage* message) {
  if (message->what != kStep) return;
  const char* text = nullptr;
  // Without a "label" string the old text stays, and the bar still advances.
  if (message->FindString("label", &text) == B_OK) label->SetText(text);
  bar->Update(1);
}

}  // namespace BPrivate
