// The add-on's logic: process_refs (what the host calls), the two walks
// behind it, the about box that main shows when the file is executed,
// and error_check, a debugging aid kept for whoever needs to print a
// status.
//
// The walks recurse once per folder level and hold one directory handle
// per level, so the host gives the call a large stack and a raised
// descriptor limit. The code takes no lock of its own: the calling
// thread only ever posts to the window, and the window's queue orders
// everything that reaches it. The one shared variable, `win`, is set
// before the window's thread exists and is not touched once the quit
// request is queued, since the window may already be gone by then.
#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Beep.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <Roster.h>
#include <String.h>
#include <StorageDefs.h>

#include <cstdio>
#include <utility>

#include "progressWin.h"

progressWin* win = nullptr;

void CountEntries(BEntry* entry, int32* count);
void Delete(BEntry* entry);
void error_check(const char* label, status_t code);

extern "C" __attribute__((visibility("default"))) void process_refs(
    entry_ref dir_ref, BMessage* msg, void* reserved);

namespace {

constexpr char kFirstRunText[] =
    "Looks like this is the first time you run Quelldrop!\n"
    "Quelldrop is a potentially destructive tool.\n"
    "Use it with caution.\n\n";

// The about box. Line 10 is the homepage without its scheme.
constexpr char kAboutText[] =
    "Quelldrop\n"
    "a \"shift-delete\" surrogate Tracker add-on.\n"
    "by the Kelvora team, for Kelvora\n"
    "\n"
    "Install in /boot/home/config/add-ons/Tracker\n"
    "\n"
    "Like it? Press Register to order your copy.\n"
    "\n"
    "Contact: support@kelvora.example\n"
    "Homepage: www.kelvora.example/";
constexpr char kOrderPage[] = "https://www.kelvora.example/order/quelldrop";
constexpr char kHomepage[] = "https://www.kelvora.example/";
constexpr char kBrowserSignature[] = "application/x-vnd.Be-NPOS";

// The status codes error_check knows, in the order they are tried.
constexpr std::pair<status_t, const char*> kKnownCodes[] = {
    {B_OK, "B_OK \n"},
    {B_ERROR, "B_ERROR \n"},
    {B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND \n"},
    {B_FILE_ERROR, "B_FILE_ERROR \n"},
    {B_NOT_ALLOWED, "B_NOT_ALLOWED \n"},
    {B_DEVICE_FULL, "B_DEVICE_FULL \n"},
    {B_NO_MEMORY, "B_NO_MEMORY \n"},
    {B_BAD_VALUE, "B_BAD_VALUE \n"},
    {B_BUSY, "B_BUSY \n"},
    {B_NO_INIT, "B_NO_INIT \n"},
    {B_PERMISSION_DENIED, "B_PERMISSION_DENIED \n"},
    {B_FILE_EXISTS, "B_FILE_EXISTS \n"},
    {B_BAD_INDEX, "B_BAD_INDEX \n"},
    {B_BAD_TYPE, "B_BAD_TYPE \n"},
    {B_NAME_NOT_FOUND, "B_NAME_NOT_FOUND \n"},
};

// The settings file doubles as the first-run marker: any failure to open
// it for reading (missing, unreadable) counts, and the create-and-erase
// after the notice is what marks the run as seen. When the settings
// folder cannot be found or made there is nowhere to keep that mark, so
// the notice is skipped rather than shown on every run.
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

// Run as a program: the about box, and the browser on the page it asks
// for. Arguments change nothing, and the status is always 0.
int main() {
  new BApplication("application/x-Kelvora.Quelldrop");

  int32 button = (new BAlert("Quelldrop", kAboutText, "Register", "Homepage",
                             "Godspeed", B_WIDTH_AS_USUAL, B_INFO_ALERT))
                     ->Go();
  const char* address = nullptr;
  if (button == 0)
    address = kOrderPage;
  else if (button == 1)
    address = kHomepage;
  if (address != nullptr) {
    // What Launch answers is not looked at: a browser that cannot be
    // started is passed over in silence.
    BMessage message(B_ARGV_RECEIVED);
    message.AddString("argv", "NetPositive");
    message.AddString("argv", address);
    message.AddInt32("argc", 2);
    be_roster->Launch(kBrowserSignature, &message);
  }

  if (be_app != nullptr) delete be_app;
  return 0;
}

// Writes `label` as it is, then the name of `code` when it is a known
// one. Nothing in the label is interpreted, and nothing ends the line
// for an unknown code.
void error_check(const char* label, status_t code) {
  std::fputs(label, stdout);
  for (const auto& [known, line] : kKnownCodes) {
    if (code == known) {
      std::fputs(line, stdout);
      return;
    }
  }
}
