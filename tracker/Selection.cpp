#include "Selection.h"

#include "support/SafeText.h"
#include "support/Translation.h"

#include <Entry.h>

#include <sys/resource.h>

#include <string>

using BPrivate::Formatted;
using BPrivate::Printable;

Selection::Selection() : fMessage(kRefsReceived) {}

namespace {

// Each selected entry is held open from here to its removal, so the
// open-file limit bounds how many can be selected. Past it the selection
// is refused whole: an entry that is not held could not be told from one
// put in its place later.
std::string TooManyText() {
  struct rlimit limit;
  std::string most = "?";
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    most = std::to_string(limit.rlim_cur);
  return Formatted(_("cannot be held open until it is removed: the open-file "
                     "limit (%s) is reached; select fewer entries at once"),
                   most);
}

// Raises the open-file limit as far as it goes, once; false when it
// cannot go higher.
bool RaiseOpenFileLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
    return false;
  limit.rlim_cur = limit.rlim_max;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Runs `step` again once the open-file limit is raised, when it ran out
// of descriptors.
template <typename Step>
status_t WithDescriptors(Step step) {
  status_t status = step();
  if (status == B_NO_MORE_FDS && RaiseOpenFileLimit()) status = step();
  return status;
}

// The host's words for a path the kit refused.
std::string WhyRefused(path_refusal why, status_t status) {
  switch (why) {
    case path_refusal::kEmpty:
      return _("empty path");
    case path_refusal::kRoot:
      return _("the root folder cannot be removed");
    case path_refusal::kDotOrDotDot:
      return _("ends in . or ..; name the entry itself");
    case path_refusal::kLinkWithSlash:
      return _("a symbolic link with a trailing slash; name the link without "
               "the slash, or its target");
    case path_refusal::kNotAFolder:
      return _("not a folder");
    case path_refusal::kNameTooLong:
      return _("the name is too long");
    case path_refusal::kNone:
    case path_refusal::kFileSystem:
      break;
  }
  switch (status) {
    case B_ENTRY_NOT_FOUND:
      return _("no such file or folder");
    case B_NOT_A_DIRECTORY:
      return _("a folder on the way is not a folder");
    case B_PERMISSION_DENIED:
      return _("permission denied");
    case B_NAME_TOO_LONG:
      return _("the path is too long");
    case B_NO_MORE_FDS:
      return TooManyText();
    default:
      return _("cannot be selected");
  }
}

// The host's words for an entry the kit found may not be removed.
std::string WhyNotRemovable(removal_block why, status_t status) {
  switch (why) {
    case removal_block::kFolderLocked:
      return _("cannot be removed: its folder may not be changed");
    case removal_block::kSticky:
      return _("cannot be removed: it is another user's, in a folder where "
               "only an entry's owner may remove it");
    case removal_block::kReadOnly:
      return _("cannot be removed: the file system is read-only");
    case removal_block::kNone:
    case removal_block::kFileSystem:
      break;
  }
  return WhyRefused(path_refusal::kFileSystem, status);
}

}  // namespace

bool Selection::Add(const std::string& path, std::string* error,
                    Refused* refused) {
  auto refuse = [&](const std::string& why, Refused kind = Refused::kOther) {
    // TRANSLATORS: the path given, and why it is refused.
    *error = Formatted(_("%s: %s"), Printable(path), why);
    if (refused != nullptr) *refused = kind;
    return false;
  };
  entry_ref ref;
  path_refusal why = path_refusal::kNone;
  if (status_t status = WithDescriptors(
          [&] { return get_ref_for_path(path.c_str(), &ref, &why); });
      status != B_OK)
    return refuse(WhyRefused(why, status),
                  status == B_ENTRY_NOT_FOUND && (why == path_refusal::kNone ||
                                                  why == path_refusal::kFileSystem)
                      ? Refused::kMissing
                      : Refused::kOther);
  // Whatever is mounted there is another file system's, not the
  // selection's; its mount point cannot go either while it is mounted.
  if (BEntry(&ref).IsMountRoot())
    return refuse(_("a file system is mounted there"), Refused::kMountPoint);
  // Found before the question, not after the walk: a folder that cannot
  // go itself would otherwise be emptied first.
  removal_block blocked = removal_block::kNone;
  if (status_t status = BEntry(&ref).CheckRemovable(&blocked); status != B_OK)
    return refuse(WhyNotRemovable(blocked, status));
  // What is removed is this very entry: another put in its place while
  // the question is up is left alone.
  if (status_t status = WithDescriptors([&] { return ref.pin_node(); });
      status != B_OK)
    return refuse(WhyRefused(path_refusal::kFileSystem, status));

  if (!fSeen.insert({ref.device, ref.directory, ref.name}).second)
    return true;
  if (fMessage.AddRef("refs", &ref) != B_OK)
    return refuse(_("cannot be selected"));
  fEntries.push_back({path, ref});
  return true;
}
