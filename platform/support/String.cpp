/*
 * Assignment goes through SetTo and appended text through Append, so both read a null pointer the
 * same way, as empty text. Each edit returns the string itself, so calls can be chained.
 */
#include <String.h>

#include <string>

BString::BString(const char* text) : fText(text ? text : "") {}

BString& BString::operator=(const char* text) { return SetTo(text); }

BString& BString::SetTo(const char* text) {
  fText.assign(text ? text : "");
  return *this;
}

BString& BString::Append(const char* text) {
  if (text) fText.append(text);
  return *this;
}

BString& BString::Append(const BString& other) {
  fText.append(other.fText);
  return *this;
}

BString& BString::operator+=(const char* text) { return Append(text); }
BString& BString::operator+=(const BString& other) { return Append(other); }
BString& BString::operator<<(const char* text) { return Append(text); }
BString& BString::operator<<(const BString& other) { return Append(other); }
BString& BString::operator<<(int32 value) {
  fText.append(std::to_string(value));
  return *this;
}

// Null equals an empty string here, in line with the constructor and SetTo.
bool BString::operator==(const char* text) const {
  return fText == (text ? text : "");
}
