// entry_ref: device, directory node and leaf name, plus what finds the
// directory again: a shared hold on it, and its path where last seen.
#include <Entry.h>

#include "storage/FolderAnchor.h"

#include <cstring>

namespace {

// A copy on the heap, or null for null.
char* duplicate(const char* text) {
  if (!text) return nullptr;
  // The count includes the closing NUL, so the memcpy carries it over: "abc" takes 4 bytes.
  size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

entry_ref::entry_ref() = default;

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf)
    : device(dev), directory(dir), name(duplicate(leaf)) {}

entry_ref::entry_ref(const entry_ref& other)
    : device(other.device),
      directory(other.directory),
      name(duplicate(other.name)),
      fDirectoryPath(duplicate(other.fDirectoryPath)),
      fAnchor(other.fAnchor),
      fPin(other.fPin) {}

entry_ref& entry_ref::operator=(const entry_ref& other) {
  if (this == &other) return *this;
  // Both strings are copied before the old ones are freed, so if an allocation throws, this ref
  // still holds its former name and path.
  char* newName = duplicate(other.name);
  char* newPath = duplicate(other.fDirectoryPath);
  delete[] name;
  delete[] fDirectoryPath;
  device = other.device;
  directory = other.directory;
  name = newName;
  fDirectoryPath = newPath;
  fAnchor = other.fAnchor;
  fPin = other.fPin;
  return *this;
}

entry_ref::~entry_ref() {
  delete[] name;
  delete[] fDirectoryPath;
}

status_t entry_ref::set_name(const char* leaf) {
  // Copied before the delete, so `leaf` may point into the current name.
  char* copy = duplicate(leaf);
  delete[] name;
  name = copy;
  return B_OK;
}

bool entry_ref::operator==(const entry_ref& other) const {
  if (device != other.device || directory != other.directory) return false;
  // strcmp cannot take null: a missing name equals only another missing name. Path, anchor and pin
  // play no part, so two refs to one entry match even when their paths were recorded at different
  // times.
  if (!name || !other.name) return name == other.name;
  return std::strcmp(name, other.name) == 0;
}

const char* entry_ref::directory_path() const {
  return fDirectoryPath ? fDirectoryPath : "";
}

status_t entry_ref::set_directory_path(const char* path) {
  // An empty path is stored as null; directory_path() gives "" for either.
  char* copy = (path && *path) ? duplicate(path) : nullptr;
  delete[] fDirectoryPath;
  fDirectoryPath = copy;
  return B_OK;
}
