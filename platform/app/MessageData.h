// The inside of a BMessage, shared by Message.cpp (adding, finding) and
// MessageFlatten.cpp (the byte form).
//
// A worker thread may make, post and have handled one message for every
// item it processes, tens of thousands a run, so a message is kept flat:
// the fields in one small vector, every name and string in one byte
// arena, refs in a vector of their own. Both the first fields
// and the first bytes live inline, and a field's first value lives in
// the field itself, so a message with a field or two and short strings
// costs one allocation beside the BMessage. A message without fields has
// no MessageData at all.
#pragma once

#include "app/InlineVector.h"

#include <Entry.h>
#include <Message.h>
#include <Point.h>
#include <SupportDefs.h>

#include <cstring>
#include <functional>
#include <vector>

namespace BPrivate {

struct MessageData {
  // Kept for the next message, as BMessage's own memory is.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // One value of a field. Strings point into `bytes` (their zero
  // included there, not in `length`); refs index into `refs`.
  union Value {
    int32 int32Value;
    float floatValue;
    BPoint pointValue;
    struct {
      uint32 offset;
      uint32 length;
    } string;
    uint32 refIndex;

    Value() : pointValue() {}
  };

  struct Field {
    type_code type = 0;
    uint32 nameOffset = 0;  // into `bytes`, zero-terminated there
    uint32 nameLength = 0;
    Value first;
    std::vector<Value> rest;  // the second value on

    int32 Count() const { return static_cast<int32>(rest.size()) + 1; }
    const Value& At(int32 index) const {
      return index == 0 ? first : rest[static_cast<size_t>(index) - 1];
    }
  };

  InlineVector<Field, 2> fields;
  InlineVector<char, 96> bytes;
  std::vector<entry_ref> refs;

  const char* Name(const Field& field) const { return &bytes[field.nameOffset]; }
  const char* String(const Value& value) const {
    return &bytes[value.string.offset];
  }

  Field* Find(const char* name, size_t length) {
    for (Field& field : fields) {
      if (field.nameLength == length &&
          std::memcmp(&bytes[field.nameOffset], name, length) == 0)
        return &field;
    }
    return nullptr;
  }
  const Field* Find(const char* name, size_t length) const {
    return const_cast<MessageData*>(this)->Find(name, length);
  }

  // Appends a field named `name` (`length` bytes) holding `first`; the
  // caller has made sure no field of that name exists.
  Field& Append(type_code type, const char* name, size_t length,
                const Value& first) {
    uint32 nameOffset = Store(name, length);
    Field& added = fields.emplace_back();
    added.type = type;
    added.nameOffset = nameOffset;
    added.nameLength = static_cast<uint32>(length);
    added.first = first;
    return added;
  }

  // Copies `length` bytes and a zero into the arena; returns the offset.
  // `text` may point into the arena itself (a found string added back).
  uint32 Store(const char* text, size_t length) {
    // std::less orders any two pointers; `<` is only defined within one
    // object, and `text` usually points elsewhere.
    std::less<const char*> before;
    if (!bytes.empty() && !before(text, bytes.data()) &&
        before(text, bytes.data() + bytes.size())) {
      std::vector<char> copy(text, text + length);
      return Store(copy.data(), length);
    }
    uint32 offset = static_cast<uint32>(bytes.size());
    bytes.append(text, length);
    bytes.push_back('\0');
    return offset;
  }
};

}  // namespace BPrivate
