// The add-on: the entry the Tracker calls with a selection, and the two
// recursive walks that count and remove what was selected.
//
// Threading: everything here runs on the Tracker's calling thread. The
// progress window is reached only by posting to its queue through `win`,
// which is written once before the window is shown.
#include <Alert.h>
#include <AppDefs.h>
#include <Beep.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <String.h>
#include <StorageDefs.h>

#include "progressWin.h"

progressWin* win = nullptr;

void CountEntries(BEntry* entry, int32* count);
void Delete(BEntry* entry);

extern "C" __attribute__((visibility("default"))) void process_refs(
    entry_ref dir_ref, BMessage* msg, void* reserved);

namespace {

constexpr char kFirstRunText[] =
    "Looks like this is the first time you run Quelldrop!\n"
    "Quelldrop is a potentially destructive tool.\n"
    "Use it with caution.\n\n";

// Shows the notice and writes an empty settings message when the settings
// file does not open for reading; a missing settings directory skips it.
void ApplyFirstRunRule() {
  BPath directory;
  if (find_directory(B_COMMON_SETTINGS_DIRECTORY, &directory, false) != B_OK)
    return;
  BPath settings;
  settings.SetTo(directory.Path(), kSettingsName, false);
  {
    BFile probe;
    if (probe.SetTo(settings.Path(), B_READ_ONLY) == B_OK) return;
  }

  (new BAlert("Quelldrop", kFirstRunText, "Continue", nullptr, nullptr,
              B_WIDTH_AS_USUAL, B_INFO_ALERT))
      ->Go();

  BMessage empty;
  if (find_directory(B_COMMON_SETTINGS_DIRECTORY, &directory, false) != B_OK)
    return;
  settings.SetTo(directory.Path(), kSettingsName, false);
  BFile file;
  if (file.SetTo(settings.Path(),
                 B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE) != B_OK)
    return;
  empty.Flatten(&file);
}

}  // namespace

void process_refs(entry_ref dir_ref, BMessage* msg, void* reserved) {
  (void)dir_ref;
  (void)reserved;

  ApplyFirstRunRule();

  // A missing message is taken for an empty selection.
  entry_ref ref;
  int32 selected = 0;
  while (msg != nullptr && msg->FindRef("refs", selected, &ref) == B_OK)
    selected++;
  if (selected == 0) {
    beep();
    return;
  }

  BString question;
  if (selected == 1) {
    question << "Are you sure you want to remove "
             << (ref.name != nullptr ? ref.name : "") << "?";
  } else {
    question = "Are you sure you want to remove the files?";
  }
  int32 answer = (new BAlert("Quelldrop", question.String(), "Cancel",
                             "Remove", nullptr, B_WIDTH_AS_USUAL,
                             B_STOP_ALERT))
                     ->Go();
  if (answer != 1) return;

  win = new progressWin();
  win->Show();

  int32 entries = 0;
  for (int32 i = 0; msg->FindRef("refs", i, &ref) == B_OK; i++) {
    BEntry entry;
    entry.SetTo(&ref, false);
    CountEntries(&entry, &entries);
  }
  BMessage* total = new BMessage('smax');
  total->AddFloat("SetMaxValue", static_cast<float>(entries));
  win->PostMessage(total);

  for (int32 i = 0; msg->FindRef("refs", i, &ref) == B_OK; i++) {
    BEntry entry;
    entry.SetTo(&ref, false);
    Delete(&entry);
  }

  win->Hide();
  // Taken before the post: the window may be gone as soon as it is queued.
  thread_id thread = win->Thread();
  win->PostMessage(B_QUIT_REQUESTED);
  status_t exitValue;
  wait_for_thread(thread, &exitValue);
}

// Adds to *count one for the entry and one for every entry beneath it.
void CountEntries(BEntry* entry, int32* count) {
  if (!entry->IsDirectory()) {
    (*count)++;
    return;
  }
  BDirectory directory(entry);
  BEntry child;
  while (directory.GetNextEntry(&child, false) == B_OK)
    CountEntries(&child, count);
  (*count)++;
}

// Removes the entry and everything beneath it, contents before their
// folder, posting the entry's name to the window before dealing with it.
void Delete(BEntry* entry) {
  char name[B_FILE_NAME_LENGTH];
  name[0] = '\0';  // an unreadable name is posted as an empty one
  entry->GetName(name);
  BMessage* update = new BMessage('udte');
  update->AddString("filename", name);
  win->PostMessage(update);

  if (!entry->IsDirectory()) {
    entry->Remove();
    return;
  }
  BDirectory directory(entry);
  BEntry child;
  while (directory.GetNextEntry(&child, false) == B_OK) Delete(&child);
  // Still open for iteration: the folder goes after all its loop removed.
  entry->Remove();
}
