// The storage kit seen as its callers use it, for tests and benchmarks
// that link libbe: entries and refs made from paths, and the depth-first
// walk the add-on makes over a tree (each entry met before what is in
// it; a folder's contents dealt with before the folder), with the count
// and the removal built on it. Header only, so a benchmark can use it
// without the test library.
#pragma once

#include <Directory.h>
#include <Entry.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qdtest {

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

// Calls `met(entry)` on `entry`, walks what is in it if it is a folder,
// then calls `done(entry)`.
template <typename Met, typename Done>
void WalkTree(BEntry* entry, Met& met, Done& done) {
  met(*entry);
  if (entry->IsDirectory()) {
    BDirectory dir(entry);
    BEntry child;
    while (dir.GetNextEntry(&child) == B_OK) WalkTree(&child, met, done);
  }
  done(*entry);
}

// Counts `entry` and everything beneath it.
inline void CountTree(BEntry* entry, int* count) {
  auto met = [](BEntry&) {};
  auto done = [count](BEntry&) { ++*count; };
  WalkTree(entry, met, done);
}

// Removes `entry` and everything beneath it, contents first; `visited`,
// when given, gets every leaf name in the order met.
inline void RemoveTree(BEntry* entry, std::vector<std::string>* visited = nullptr) {
  auto met = [visited](BEntry& e) {
    if (visited == nullptr) return;
    char name[B_FILE_NAME_LENGTH];
    e.GetName(name);
    visited->push_back(name);
  };
  auto done = [](BEntry& e) { e.Remove(); };
  WalkTree(entry, met, done);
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

}  // namespace qdtest
