// UserFile: reading and replacing one small file in the user's own
// folders (a file manager's settings, a script), for the integration.
// A replacement is written beside the file and renamed over it
// (support/FileReplacement.h, with its rules), so a reader (the file
// manager, watching the file) sees the old or the new content whole,
// never half; a crash leaves the old file in place.
#pragma once

#include <sys/types.h>

#include <string>

struct UserFile {
  std::string path;  // the file as the file manager names it

  // Whether the file is there (a link to a missing file counts as not).
  bool Exists() const;
  // The whole content; false with `error` set when it cannot be read.
  bool Read(std::string* content, std::string* error) const;
  // Puts `content` in place of the file, making the folders up to it
  // (mode 0700, as for any folder of the user's data made on demand).
  // The file keeps its permission bits; a new one gets `newMode` less
  // the umask. A link of the user's own is followed one step, so a
  // settings file kept elsewhere and linked here is changed where it
  // lives; a link or folder someone else could change, a file with
  // other hard links and one the user may not write are refused.
  bool Replace(const std::string& content, mode_t newMode,
               std::string* error) const;
  // Removes the file; true when it is gone.
  bool Remove(std::string* error) const;
};
