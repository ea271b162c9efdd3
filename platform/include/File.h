// BFile: an open file, closed with its scope.
#pragma once

#include <DataIO.h>
#include <StorageDefs.h>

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
  void Unset();
  status_t InitCheck() const { return fStatus; }

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;
  // The file's size, or a negative error.
  off_t Size() const;

 private:
  int fFd = -1;
  status_t fStatus = B_NO_INIT;
};
