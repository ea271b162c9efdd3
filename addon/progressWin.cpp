#include "progressWin.h"

#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>

namespace {

constexpr char kRemoving[] = "Removing\xE2\x80\xA6";  // U+2026

// What this window writes is under a hundred bytes; a file far larger
// was not written by it, and reading it would cost memory and time
// before the removal even starts.
constexpr off_t kSettingsSizeLimit = 64 * 1024;

}  // namespace

progressWin::progressWin()
    : BWindow(BRect(100, 100, 300, 160), "Quelldrop", B_TITLED_WINDOW,
              B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE) {
  BView* mainView = new BView(BRect(0, 0, 400, 400), "main",
                              B_FOLLOW_ALL_SIDES, B_NAVIGABLE);
  mainView->SetViewColor(216, 216, 216, 0);

  mainView->AddChild(new BStringView(BRect(5, 0, 65, 20), kRemoving, kRemoving,
                                     B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                     B_WILL_DRAW));
  filenameView = new BStringView(BRect(65, 0, 195, 20), "filename", nullptr,
                                 B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
  mainView->AddChild(filenameView);
  statusBar = new BStatusBar(BRect(5, 20, 195, 40), "removal progress",
                             nullptr, nullptr);
  mainView->AddChild(statusBar);
  AddChild(mainView);

  // Where the last window was left; any failure keeps 100, 100.
  BPath directory;
  if (find_directory(B_COMMON_SETTINGS_DIRECTORY, &directory, false) != B_OK)
    return;
  BPath settings;
  settings.SetTo(directory.Path(), kSettingsName, false);
  BFile file;
  if (file.SetTo(settings.Path(), B_READ_ONLY) != B_OK) return;
  if (file.Size() > kSettingsSizeLimit) return;
  BMessage stored;
  stored.Unflatten(&file);
  BPoint point;
  if (stored.FindPoint("ProgressWinPoint", &point) == B_OK) MoveTo(point);
}

progressWin::~progressWin() {}

void progressWin::MessageReceived(BMessage* message) {
  switch (message->what) {
    case 'smax':
      SetMaxValue(message);
      break;
    case 'udte':
      UpdateBar(message);
      break;
    case 'quit':
      Quit();
      break;
    default:
      break;
  }
}

void progressWin::Quit() {
  {
    BMessage position;
    position.AddPoint("ProgressWinPoint", Frame().LeftTop());
    BPath directory;
    if (find_directory(B_COMMON_SETTINGS_DIRECTORY, &directory, false) ==
        B_OK) {
      BPath settings;
      settings.SetTo(directory.Path(), kSettingsName, false);
      BFile file;
      if (file.SetTo(settings.Path(),
                     B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE) == B_OK)
        position.Flatten(&file);
    }
  }
  // On the window's own thread this ends the looper and deletes the
  // window without coming back, so the settings file must be closed
  // (the scope above) before it, and nothing may follow it.
  BWindow::Quit();
}

void progressWin::SetMaxValue(BMessage* message) {
  float max;
  if (message->FindFloat("SetMaxValue", &max) == B_OK)
    statusBar->SetMaxValue(max);
}

void progressWin::UpdateBar(BMessage* message) {
  const char* name;
  if (message->FindString("filename", &name) == B_OK)
    filenameView->SetText(name);
  statusBar->Update(1.0f, nullptr, nullptr);
}
