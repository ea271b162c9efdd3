// find_directory: where the system keeps its well-known folders.
#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
  // Made (mode 0700) whenever it is missing, whatever `createIt` says,
  // with the folders above it; of $HOME/.config only .config, never the
  // home folder itself. Never made again once this process has found it
  // and it is gone: then B_ENTRY_NOT_FOUND.
  B_COMMON_SETTINGS_DIRECTORY = 2010,
};

// A lookup fails when the environment names no folder (B_ENTRY_NOT_FOUND)
// or the folder cannot be made or is not a folder. `volume` must be null.
status_t find_directory(directory_which which, BPath* path,
                        bool createIt = false, BVolume* volume = nullptr);
