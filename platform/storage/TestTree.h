// Helpers for the storage kit's tests: entries and refs made from paths,
// and the two walks a caller of the kit makes over a tree (count it;
// remove it contents first), written only with the kit.
#pragma once

#include <Directory.h>
#include <Entry.h>

#include "Immutable.h"
#include "TempTree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace storage_test {

// The generic helpers come from the test library; the kit's tests know
// them by these names.
using TempDir = qdtest::TempTree;
using qdtest::Immutable;
using qdtest::Lexists;
using qdtest::ReadFile;
using qdtest::WriteFile;

// The entry `path` names (its final link as the link); unset on failure.
inline BEntry EntryFor(const std::string& path) {
  entry_ref ref;
  BEntry entry;
  if (get_ref_for_path(path.c_str(), &ref) == B_OK) entry.SetTo(&ref);
  return entry;
}

// A ref for `leaf` inside the existing folder `folder`, made without
// looking at the leaf (it need not exist).
inline entry_ref RefInside(const std::string& folder, const char* leaf) {
  struct stat st {};
  ::stat(folder.c_str(), &st);
  entry_ref ref(st.st_dev, st.st_ino, leaf);
  if (char* real = ::realpath(folder.c_str(), nullptr)) {
    ref.set_directory_path(real);
    std::free(real);
  }
  return ref;
}

// Counts `entry` and everything beneath it.
inline void CountTree(BEntry* entry, int* count) {
  if (entry->IsDirectory()) {
    BDirectory dir(entry);
    BEntry child;
    while (dir.GetNextEntry(&child) == B_OK) CountTree(&child, count);
  }
  ++*count;
}

// Removes `entry` and everything beneath it, contents first; `visited`
// gets every leaf name in the order met.
inline void RemoveTree(BEntry* entry, std::vector<std::string>* visited) {
  char name[B_FILE_NAME_LENGTH];
  entry->GetName(name);
  visited->push_back(name);
  if (entry->IsDirectory()) {
    BDirectory dir(entry);
    BEntry child;
    while (dir.GetNextEntry(&child) == B_OK) RemoveTree(&child, visited);
  }
  entry->Remove();
}

// Descriptors this process has open now (with the one the count itself
// uses, which cancels out between two counts).
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}

}  // namespace storage_test
