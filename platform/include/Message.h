// BMessage: a code plus fields looked up by name. Each name keeps a
// list of values of one type: repeated Adds append, and an Add whose type
// differs from the first one under that name is refused. A Find that
// fails leaves its output untouched, so callers can preset a default and
// probe.
//
// The flattened form is the layer's own; app/MessageFormat.h documents
// it.
#pragma once

#include <Point.h>
#include <SupportDefs.h>

#include <memory>

class BDataIO;
class BString;
struct entry_ref;

namespace BPrivate {
struct MessageData;
}

class BMessage {
 public:
  uint32 what = 0;

  BMessage();
  explicit BMessage(uint32 what);
  BMessage(const BMessage& other);
  // Messages are made and deleted by the thousand, each often on another
  // thread than the one that made it: their memory is kept for the next.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);
  BMessage& operator=(const BMessage& other);
  ~BMessage();

  // Adding. B_BAD_TYPE when `name` already holds another type,
  // B_BAD_VALUE for a null or empty name or a null value.
  status_t AddString(const char* name, const char* string);
  status_t AddString(const char* name, const BString& string);
  status_t AddInt32(const char* name, int32 value);
  status_t AddFloat(const char* name, float value);
  status_t AddPoint(const char* name, BPoint point);
  status_t AddRef(const char* name, const entry_ref* ref);

  // Finding. B_NAME_NOT_FOUND for a missing name, B_BAD_TYPE for a
  // field of another type, B_BAD_INDEX past the last element, B_BAD_VALUE
  // for a null name or output. A found string stays valid until the
  // message next changes.
  status_t FindString(const char* name, const char** string) const;
  status_t FindString(const char* name, int32 index, const char** string) const;
  status_t FindString(const char* name, BString* string) const;
  status_t FindString(const char* name, int32 index, BString* string) const;
  status_t FindInt32(const char* name, int32* value) const;
  status_t FindInt32(const char* name, int32 index, int32* value) const;
  status_t FindFloat(const char* name, float* value) const;
  status_t FindFloat(const char* name, int32 index, float* value) const;
  status_t FindPoint(const char* name, BPoint* point) const;
  status_t FindPoint(const char* name, int32 index, BPoint* point) const;
  status_t FindRef(const char* name, entry_ref* ref) const;
  status_t FindRef(const char* name, int32 index, entry_ref* ref) const;

  status_t GetInfo(const char* name, type_code* type, int32* count) const;
  int32 CountNames(type_code type) const;  // B_ANY_TYPE counts all
  bool IsEmpty() const;
  void MakeEmpty();

  // Flattening. Unflatten accepts any bytes: on failure it returns an
  // error (B_NOT_A_MESSAGE, B_BAD_DATA, ...) and leaves the message empty.
  ssize_t FlattenedSize() const;
  status_t Flatten(char* buffer, ssize_t size) const;
  status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
  status_t Unflatten(const char* buffer, ssize_t size);
  status_t Unflatten(BDataIO* stream);

 private:
  std::unique_ptr<BPrivate::MessageData> fData;  // null while empty
};
