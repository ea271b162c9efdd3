// progressWin: the small window that names each entry as it is removed
// and advances a status bar once per entry.
//
// Threading: constructed on the removal run's thread, which then only
// shows, hides and posts to it. Once shown, every handler runs on the
// window's own thread, which alone touches the views. The settings file
// is read by the constructor and written by Quit, never at once.
#pragma once

#include <Window.h>

class BMessage;
class BStatusBar;
class BStringView;

// The settings file's leaf name in the common settings directory.
inline constexpr char kSettingsName[] = "Kelvora.Quelldrop";

class progressWin : public BWindow {
 public:
  progressWin();
  ~progressWin() override;

  void MessageReceived(BMessage* message) override;
  // Writes the window's position into the settings file, then quits.
  void Quit() override;

  void SetMaxValue(BMessage* message);
  void UpdateBar(BMessage* message);

 private:
  BStringView* filenameView = nullptr;
  BStatusBar* statusBar = nullptr;
};
