// progressWin: the progress window of a removal run, driven entirely by
// the messages posted to it ('smax' sets the bar's end, 'udte' names the
// entry at hand and moves the bar one step).
//
// Threading: the caller builds it and then only shows, hides and posts;
// from the first Show on, the views belong to the window's thread. The
// settings file has two users that never overlap: the constructor reads
// the position before that thread starts, and Quit writes it on that
// thread while the caller waits for it to end.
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
