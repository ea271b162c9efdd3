#include "Selection.h"

#include "Printable.h"

#include <Entry.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

Selection::Selection() : fMessage(kRefsReceived) {}

bool Selection::Add(const std::string& path, std::string* error) {
  auto refuse = [&](const char* why) {
    *error = Printable(path) + ": " + why;
    return false;
  };
  if (path.empty()) return refuse("empty path");

  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  bool trailingSlash = bare.size() != path.size();
  if (bare == "/") return refuse("the root folder cannot be removed");

  std::string::size_type slash = bare.rfind('/');
  std::string leaf = slash == std::string::npos ? bare : bare.substr(slash + 1);
  if (leaf == "." || leaf == "..")
    return refuse("ends in . or ..; name the entry itself");

  struct stat st;
  if (lstat(bare.c_str(), &st) != 0) {
    if (errno == ENOENT) return refuse("no such file or folder");
    return refuse(std::strerror(errno));
  }
  if (trailingSlash && S_ISLNK(st.st_mode))
    return refuse("a symbolic link with a trailing slash; name the link "
                  "without the slash, or its target");
  if (trailingSlash && !S_ISDIR(st.st_mode)) return refuse("not a folder");
  struct stat root;
  if (stat("/", &root) == 0 && root.st_dev == st.st_dev &&
      root.st_ino == st.st_ino)
    return refuse("the root folder cannot be removed");

  entry_ref ref;
  status_t status = get_ref_for_path(bare.c_str(), &ref);
  if (status == B_ENTRY_NOT_FOUND) return refuse("no such file or folder");
  if (status != B_OK) return refuse("cannot be selected");

  if (!fSeen.insert({ref.device, ref.directory, ref.name}).second)
    return true;
  if (fMessage.AddRef("refs", &ref) != B_OK) return refuse("cannot be selected");
  fEntries.push_back({path, ref});
  return true;
}
