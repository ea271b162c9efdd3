// be-tracker: stands in for the file manager's side of an add-on call.
// It loads a Tracker add-on, hands it the paths given as its selection,
// and calls process_refs on a thread of its own, as the file manager does.
#include "AddOnImage.h"
#include "Printable.h"
#include "Selection.h"

#include <Entry.h>
#include <OS.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Room for the add-on's recursion on the deepest trees (each folder level
// holds a few hundred bytes); only the pages touched are ever used.
constexpr size_t kAddOnStackSize = size_t{512} << 20;

constexpr char kHelp[] =
    "usage: be-tracker ADD-ON [PATH...]\n"
    "Loads a Tracker add-on and calls it with the PATHs as its selection,\n"
    "in the given order, on a thread of its own; exits 0 once it returned.\n"
    "ADD-ON is a file (a path with a slash) or a name looked up in the\n"
    "build tree's add-on folder, $XDG_DATA_HOME/be/add-ons/Tracker and the\n"
    "install prefix's lib/be/add-ons/Tracker. No PATH: an empty selection.\n"
    "A symbolic link selects the link; a trailing slash names the folder.\n"
    "Refused with status 2 before the add-on is called: a path that does\n"
    "not exist, an empty path, . or .. as the last component, the root.\n"
    "A path that names an entry already selected is taken once.\n"
    "BE_DISPLAY chooses the display: x11, terminal or none.\n";

struct AddOnCall {
  AddOnImage::process_refs_func processRefs;
  entry_ref directory;
  BMessage* selection;
};

status_t RunAddOn(void* data) {
  AddOnCall* call = static_cast<AddOnCall*>(data);
  call->processRefs(call->directory, call->selection, nullptr);
  return B_OK;
}

// Each open folder level of a walk holds a descriptor: allow all we may.
void RaiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "be-tracker: %s\n", line.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 &&
      (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs("usage: be-tracker ADD-ON [PATH...] (--help for more)\n",
               stderr);
    return 2;
  }
  if (argv[1][0] == '-')
    return Fail(Printable(argv[1]) + ": unknown option (--help for usage)");

  Selection selection;
  std::string error;
  for (int i = 2; i < argc; i++)
    if (!selection.Add(argv[i], &error)) return Fail(error);

  AddOnImage addOn;
  if (!addOn.Load(argv[1], &error)) return Fail(error);

  RaiseOpenFileLimit();

  // The invoking window's folder: ours. The add-on does not use it.
  AddOnCall call{addOn.ProcessRefs(), entry_ref(), selection.Message()};
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr)
    get_ref_for_path(cwd, &call.directory);

  thread_id thread = spawn_thread(RunAddOn, "add-on call", B_NORMAL_PRIORITY,
                                  &call, kAddOnStackSize);
  if (thread < 0) {
    std::fputs("be-tracker: cannot start the add-on's thread\n", stderr);
    return 1;
  }
  status_t exitValue;
  wait_for_thread(thread, &exitValue);
  addOn.Unload();
  return 0;
}
