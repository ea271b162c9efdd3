// SettingsFiles: what this process learnt of the files directly inside
// the settings folder (find_directory), which BFile holds to:
// - a file found there and gone now was removed while the process ran
//   (by the process itself, say, asked to remove it): making it again
//   would undo that removal, so it is not made again;
// - a file that is there but cannot be opened to read holds settings
//   nobody can see: it is kept as it is, never erased nor replaced.
// Only "not there" is a missing file; every other failure to open one
// means it is there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace BPrivate {

// A file directly inside the settings folder.
struct SettingsFile {
  dev_t device;
  ino_t folder;
  std::string leaf;
};

// Told by find_directory each time it finds the settings folder.
void NoteSettingsFolder(dev_t device, ino_t folder);

// The settings file `path` names; none when its folder is not the
// settings folder this process found last, or none was found yet.
std::optional<SettingsFile> SettingsFileAt(const char* path);

enum class SettingsMemory {
  kUnknown,  // not opened by this process yet
  kSeen,     // opened (read or written) by this process
  kKept,     // there, but could not be opened to read: never written
};
SettingsMemory Remembered(const SettingsFile& file);
void Remember(const SettingsFile& file, SettingsMemory memory);

}  // namespace BPrivate
