// progress-window-still: shows the add-on's own progress window stopped
// halfway through a removal (a bar at 2 of 4, naming notes.txt or the
// name given as its argument), so that tools/screenshots can take its
// picture; a real removal is over before anything can look at it. Removes nothing. The window quits, as after a
// run, once standard input closes.
#include "progressWin.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>
#include <StopSignals.h>

#include <csignal>
#include <unistd.h>

#include "support/Translation.h"

int main(int argc, char** argv) {
  // In the language the environment names, as a run of the host shows it.
  BPrivate::SetUpTranslations();
  const char* name = argc > 1 ? argv[1] : "notes.txt";
  // Stoppable as a real run is, so the window looks as it does then (the
  // terminal says under it that Escape stops); nothing runs to stop.
  stop_storage_on_signals({SIGINT});
  progressWin* window = new progressWin();
  window->Show();

  BMessage* total = new BMessage('smax');
  total->AddFloat("SetMaxValue", 4);
  window->PostMessage(total);
  for (int step = 0; step < 2; step++) {
    BMessage* update = new BMessage('udte');
    update->AddString("filename", name);
    window->PostMessage(update);
  }

  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }

  thread_id thread = window->Thread();
  window->PostMessage(B_QUIT_REQUESTED);
  status_t exitValue;
  wait_for_thread(thread, &exitValue);
  return 0;
}
