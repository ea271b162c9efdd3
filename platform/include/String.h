// BString: an owned, growable, zero-terminated byte string.
#pragma once

#include <SupportDefs.h>

#include <string>

class BString {
 public:
  BString() = default;
  BString(const char* text);  // NOLINT: converts as on the platform
  // Copying duplicates the std::string's bytes, so the two objects share no text and either may
  // change or go first.
  BString(const BString&) = default;
  BString& operator=(const BString&) = default;

  BString& operator=(const char* text);
  BString& SetTo(const char* text);
  BString& Append(const char* text);
  BString& Append(const BString& other);
  BString& operator+=(const char* text);
  BString& operator+=(const BString& other);
  BString& operator<<(const char* text);
  BString& operator<<(const BString& other);
  BString& operator<<(int32 value);

  // Points into this object's own buffer: changing or destroying the string can invalidate it.
  const char* String() const { return fText.c_str(); }
  // Counts bytes, not characters, and leaves out the terminating zero.
  int32 Length() const { return static_cast<int32>(fText.size()); }
  bool operator==(const char* text) const;

 private:
  std::string fText;
};
