// BPath: a path string. Joining and normalising are lexical; nothing
// here touches the file system but getcwd for a relative normalised path.
#include <Path.h>

#include "support/ErrnoStatus.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace {

// `path` made absolute and free of ., .. and repeated slashes.
bool normalized(const std::string& path, std::string* result) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    std::vector<char> cwd(PATH_MAX);
    // ERANGE means only that the buffer is too small, so it is doubled and tried again; another
    // error ends the call with `result` untouched.
    while (!::getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE) return false;
      cwd.resize(cwd.size() * 2);
    }
    full = cwd.data();
    full += '/';
  }
  full += path;

  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts, from repeated or trailing slashes, are dropped: "/a/./b//../c/" collects a and b,
  // ".." takes b off, c follows, giving "/a/c".
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // above the root is the root
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  result->clear();
  for (const std::string& part : parts) *result += '/' + part;
  if (result->empty()) *result = "/";
  return true;
}

}  // namespace

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize) {
  SetTo(path, leaf, normalize);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize) {
  Unset();
  if (!path || !*path) return fStatus = B_BAD_VALUE;
  // Joined as it stands, an absolute leaf would quietly become a path below `path`.
  if (leaf && *leaf == '/') return fStatus = B_BAD_VALUE;
  std::string joined(path);
  if (leaf && *leaf) {
    while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
    // The root already ends in its slash: "/" and "c" give "/c", not "//c".
    if (joined != "/") joined += '/';
    joined += leaf;
  }
  if (normalize) {
    // `joined` can be both input and output, since the result is written only after the input has
    // been split into copies.
    if (!normalized(joined, &joined))
      return fStatus = BPrivate::status_for_last_errno();
  } else {
    while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  }
  fPath = std::move(joined);
  return fStatus = B_OK;
}

status_t BPath::Append(const char* leaf, bool normalize) {
  if (fStatus != B_OK) return fStatus;
  // SetTo clears fPath before it reads its argument, so it must be given a copy. If the join
  // fails, the old path is gone too.
  std::string current = fPath;
  return SetTo(current.c_str(), leaf, normalize);
}

void BPath::Unset() {
  fPath.clear();
  fStatus = B_NO_INIT;
}

const char* BPath::Path() const {
  return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const {
  if (fStatus != B_OK) return nullptr;
  size_t slash = fPath.rfind('/');
  // The root gives an empty leaf, and "rel", having no slash, gives all of itself. The pointer
  // goes into fPath, so it lasts only until the path changes.
  return fPath.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}
