// SettingsFiles: what this process learnt of the files directly inside
// the settings folder (find_directory), which BFile holds to:
// - a file this process removed there (asked to remove it, say) is not
//   made again: that would undo the removal;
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
  kUnknown,  // nothing learnt yet
  kRemoved,  // removed by this process: not made again
  kKept,     // there, but could not be opened to read: never written
};
SettingsMemory Remembered(const SettingsFile& file);
// Told by BFile of each settings file it opens, so that its removal is
// noted.
void NoteSettingsLeaf(const std::string& leaf);
void Remember(const SettingsFile& file, SettingsMemory memory);

// Told by a removal that went: `name` in the open folder `folder`. Costs
// a string compare unless `name` is the leaf of a settings file opened
// in this process.
void NoteRemovedIfSettings(int folder, const char* name);

}  // namespace BPrivate
