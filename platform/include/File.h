// BFile: an open file, closed with its scope.
//
// Opened for writing with B_ERASE_FILE (and neither B_FAIL_IF_EXISTS nor
// B_OPEN_AT_END), the file is not emptied in place: what is written goes
// to a new version that replaces the old one whole when the BFile is
// closed, and only if every write succeeded. Until then, and after any
// failure, the old file stays as it was.
//
// A file directly in the settings folder (find_directory) is held to
// what the process learnt of it: one that is there but cannot be opened
// to read opens read-only all the same, as a file whose every read fails
// with the open's error (standard error says so once), and is never
// opened for writing in this process (B_NOT_ALLOWED); one this process
// removed is not made again (B_ENTRY_NOT_FOUND).
#pragma once

#include <DataIO.h>
#include <StorageDefs.h>

#include <memory>

namespace BPrivate {
class FileReplacement;
struct SettingsFile;
}

class BFile : public BDataIO {
 public:
  BFile();
  BFile(const char* path, uint32 openMode);
  BFile(const BFile&) = delete;
  BFile& operator=(const BFile&) = delete;
  ~BFile() override;

  // `openMode`: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with
  // B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS, B_OPEN_AT_END.
  status_t SetTo(const char* path, uint32 openMode);
  // Closes the file; a replacement is put in place here.
  void Unset();
  status_t InitCheck() const { return fStatus; }

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;
  // The file's size, or a negative error.
  off_t Size() const;

 private:
  // The open itself, without the settings rules.
  status_t Open(const char* path, uint32 openMode, int flags);
  status_t MayWriteSettings(const BPrivate::SettingsFile& settings,
                            const char* path);
  // For a settings file that is there but failed to open to read with
  // `failure`: B_OK with the file held unread, or `failure`.
  status_t KeepUnreadable(const BPrivate::SettingsFile& settings,
                          const char* path, status_t failure);

  int fFd = -1;
  status_t fStatus = B_NO_INIT;
  status_t fReadError = B_OK;  // every read's answer, when not B_OK
  std::unique_ptr<BPrivate::FileReplacement> fReplacement;  // owns fFd then
  bool fWriteFailed = false;
};
