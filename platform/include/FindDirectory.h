// find_directory: where the system keeps its well-known folders.
#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
  B_COMMON_SETTINGS_DIRECTORY = 2010,
};

// With `createIt` false, a directory that does not exist is a failed
// lookup (B_ENTRY_NOT_FOUND). `volume` must be null.
status_t find_directory(directory_which which, BPath* path,
                        bool createIt = false, BVolume* volume = nullptr);
