// BMessage's byte form: writing it and reading it back. The layout is
// in MessageFormat.h.
//
// Reading builds a scratch message and moves it in only once every byte
// checked out; on any failure this message is emptied instead. A caller
// that does not look at the status (settings read at start-up) then
// finds no field at all rather than some of a damaged file's.
#include <Message.h>

#include <DataIO.h>
#include <Entry.h>

#include "app/MessageData.h"
#include "app/MessageFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <functional>
#include <new>
#include <vector>

using BPrivate::MessageData;

namespace {

constexpr size_t kStringOverhead = 5;  // length and zero

constexpr size_t StringSize(size_t length) { return kStringOverhead + length; }

size_t ValueSize(const MessageData& data, type_code type,
                 const MessageData::Value& value) {
  switch (type) {
    case B_POINT_TYPE:
      return 8;
    case B_STRING_TYPE:
      return StringSize(value.string.length);
    case B_REF_TYPE: {
      const entry_ref& ref = data.refs[value.refIndex];
      size_t size = 8 + 8 + 1 + StringSize(std::strlen(ref.directory_path()));
      if (ref.name != nullptr) size += StringSize(std::strlen(ref.name));
      return size;
    }
    default:
      return 4;
  }
}

size_t BodySize(const MessageData* data) {
  if (data == nullptr) return 0;
  size_t size = 0;
  for (const MessageData::Field& field : data->fields) {
    size += 8 + StringSize(field.nameLength);
    for (int32 i = 0; i < field.Count(); ++i)
      size += ValueSize(*data, field.type, field.At(i));
  }
  return size;
}

class Writer {
 public:
  explicit Writer(char* out) : fOut(out) {}

  void U8(uint8 value) { *fOut++ = static_cast<char>(value); }
  void U32(uint32 value) {
    for (int shift = 0; shift < 32; shift += 8)
      U8(static_cast<uint8>(value >> shift));
  }
  void U64(uint64 value) {
    U32(static_cast<uint32>(value));
    U32(static_cast<uint32>(value >> 32));
  }
  void Float(float value) {
    uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
  }
  void String(const char* text, size_t length) {
    U32(static_cast<uint32>(length));
    std::memcpy(fOut, text, length);
    fOut += length;
    U8(0);
  }

 private:
  char* fOut;
};

void WriteMessage(uint32 what, const MessageData* data, size_t bodySize,
                  char* out) {
  Writer w(out);
  for (char c : BPrivate::kMessageMagic) w.U8(static_cast<uint8>(c));
  w.U32(BPrivate::kMessageFormatVersion);
  w.U32(what);
  w.U32(data != nullptr ? static_cast<uint32>(data->fields.size()) : 0);
  w.U32(static_cast<uint32>(bodySize));
  if (data == nullptr) return;
  for (const MessageData::Field& field : data->fields) {
    w.U32(field.type);
    w.U32(static_cast<uint32>(field.Count()));
    w.String(data->Name(field), field.nameLength);
    for (int32 i = 0; i < field.Count(); ++i) {
      const MessageData::Value& value = field.At(i);
      switch (field.type) {
        case B_INT32_TYPE:
          w.U32(static_cast<uint32>(value.int32Value));
          break;
        case B_FLOAT_TYPE:
          w.Float(value.floatValue);
          break;
        case B_POINT_TYPE:
          w.Float(value.pointValue.x);
          w.Float(value.pointValue.y);
          break;
        case B_STRING_TYPE:
          w.String(data->String(value), value.string.length);
          break;
        case B_REF_TYPE: {
          const entry_ref& ref = data->refs[value.refIndex];
          w.U64(static_cast<uint64>(ref.device));
          w.U64(static_cast<uint64>(ref.directory));
          w.U8(ref.name != nullptr ? 1 : 0);
          if (ref.name != nullptr) w.String(ref.name, std::strlen(ref.name));
          w.String(ref.directory_path(), std::strlen(ref.directory_path()));
          break;
        }
      }
    }
  }
}

// Reads from a byte range; every read checks what is left first and
// marks the reader failed instead of reading past the end.
class Reader {
 public:
  Reader(const char* bytes, size_t size) : fNext(bytes), fLeft(size) {}

  bool Failed() const { return fFailed; }
  size_t Left() const { return fLeft; }

  uint8 U8() {
    if (!Take(1)) return 0;
    return static_cast<uint8>(fNext[-1]);
  }
  uint32 U32() {
    if (!Take(4)) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(fNext - 4);
    return static_cast<uint32>(b[0]) | static_cast<uint32>(b[1]) << 8 |
           static_cast<uint32>(b[2]) << 16 | static_cast<uint32>(b[3]) << 24;
  }
  int32 I32() { return static_cast<int32>(U32()); }
  int64 I64() {
    uint64 low = U32();
    uint64 high = U32();
    return static_cast<int64>(low | high << 32);
  }
  float Float() {
    uint32 bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A zero-terminated string of the layout's form; null when broken.
  const char* String(size_t minimumLength = 0) {
    int32 length = I32();
    if (fFailed || length < 0 || static_cast<size_t>(length) < minimumLength ||
        static_cast<size_t>(length) >= fLeft) {
      fFailed = true;
      return nullptr;
    }
    const char* text = fNext;
    size_t size = static_cast<size_t>(length);
    if (text[size] != '\0' || std::memchr(text, 0, size) != nullptr) {
      fFailed = true;
      return nullptr;
    }
    Take(size + 1);
    return text;
  }
  void Fail() { fFailed = true; }

 private:
  bool Take(size_t size) {
    if (fFailed || size > fLeft) {
      fFailed = true;
      return false;
    }
    fNext += size;
    fLeft -= size;
    return true;
  }

  const char* fNext;
  size_t fLeft;
  bool fFailed = false;
};

struct Header {
  uint32 what = 0;
  int32 fieldCount = 0;
  size_t bodySize = 0;
};

// Checks a header that is at least `size` bytes long (fewer than a
// whole header only to judge the magic).
status_t ReadHeader(const char* bytes, size_t size, Header* header) {
  if (size < sizeof BPrivate::kMessageMagic ||
      std::memcmp(bytes, BPrivate::kMessageMagic, sizeof BPrivate::kMessageMagic) != 0)
    return B_NOT_A_MESSAGE;
  if (size < BPrivate::kMessageHeaderSize) return B_BAD_DATA;
  Reader r(bytes + 4, BPrivate::kMessageHeaderSize - 4);
  uint32 version = r.U32();
  header->what = r.U32();
  header->fieldCount = r.I32();
  int32 bodySize = r.I32();
  if (version != BPrivate::kMessageFormatVersion || header->fieldCount < 0 ||
      bodySize < 0)
    return B_BAD_DATA;
  header->bodySize = static_cast<size_t>(bodySize);
  // The smallest field: type, count, a one-byte name, a four-byte value.
  // A count that cannot fit is refused before any body is read, and the
  // count can then size what reading allocates.
  constexpr size_t kSmallestField = 4 + 4 + StringSize(1) + 4;
  if (static_cast<size_t>(header->fieldCount) > header->bodySize / kSmallestField)
    return B_BAD_DATA;
  return B_OK;
}

// Reads one value of `type` into `value`, putting its bytes into `data`.
status_t ReadValue(Reader& r, type_code type, MessageData& data,
                   MessageData::Value* value) {
  switch (type) {
    case B_INT32_TYPE:
      value->int32Value = r.I32();
      break;
    case B_FLOAT_TYPE:
      value->floatValue = r.Float();
      break;
    case B_POINT_TYPE: {
      float x = r.Float();
      float y = r.Float();
      value->pointValue = BPoint(x, y);
      break;
    }
    case B_STRING_TYPE: {
      const char* text = r.String();
      if (text == nullptr) return B_BAD_DATA;
      size_t length = std::strlen(text);
      value->string.offset = data.Store(text, length);
      value->string.length = static_cast<uint32>(length);
      break;
    }
    case B_REF_TYPE: {
      entry_ref ref;
      ref.device = static_cast<dev_t>(r.I64());
      ref.directory = static_cast<ino_t>(r.I64());
      uint8 hasName = r.U8();
      if (hasName > 1) return B_BAD_DATA;
      if (hasName == 1) {
        const char* leaf = r.String();
        if (leaf == nullptr || ref.set_name(leaf) != B_OK) return B_BAD_DATA;
      }
      const char* path = r.String();
      if (path == nullptr || ref.set_directory_path(path) != B_OK) return B_BAD_DATA;
      value->refIndex = static_cast<uint32>(data.refs.size());
      data.refs.push_back(ref);
      break;
    }
    default:
      return B_BAD_DATA;
  }
  return r.Failed() ? B_BAD_DATA : B_OK;
}

// The names already read, as an open-addressing table of field indices
// (four bytes a slot, at most half full): a hash set of nodes cost more
// than the fields themselves, and a crafted file of many tiny fields
// multiplied its size in memory.
class NameIndex {
 public:
  NameIndex(const MessageData& data, size_t expected) : fData(data) {
    size_t slots = 16;
    while (slots < expected * 2) slots *= 2;
    fSlots.assign(slots, kEmpty);
  }

  // False when a field of that name is already there; otherwise
  // remembers `field` (its name already stored in the arena).
  bool Insert(std::string_view name, uint32 field) {
    if ((fUsed + 1) * 2 > fSlots.size()) Grow();
    size_t slot = Find(name);
    if (fSlots[slot] != kEmpty) return false;
    fSlots[slot] = field;
    ++fUsed;
    return true;
  }
  bool Contains(std::string_view name) const {
    return fSlots[Find(name)] != kEmpty;
  }

 private:
  static constexpr uint32 kEmpty = UINT32_MAX;

  std::string_view NameOf(uint32 field) const {
    const MessageData::Field& f = fData.fields[field];
    return {fData.Name(f), f.nameLength};
  }
  size_t Find(std::string_view name) const {
    const size_t mask = fSlots.size() - 1;
    size_t slot = std::hash<std::string_view>()(name) & mask;
    while (fSlots[slot] != kEmpty && NameOf(fSlots[slot]) != name)
      slot = (slot + 1) & mask;
    return slot;
  }
  void Grow() {
    std::vector<uint32> old(fSlots.size() * 2, kEmpty);
    old.swap(fSlots);
    for (uint32 field : old)
      if (field != kEmpty) fSlots[Find(NameOf(field))] = field;
  }

  const MessageData& fData;
  std::vector<uint32> fSlots;
  size_t fUsed = 0;
};

// Reads the fields into `out`, which starts empty. Names are checked in
// a hash table and fields appended without a search, so a body of many
// fields reads in linear time: a crafted file must not stall whoever
// reads it.
status_t ReadBody(const Header& header, const char* body, MessageData& out) {
  Reader r(body, header.bodySize);
  out.fields.reserve(static_cast<size_t>(header.fieldCount));
  NameIndex names(out, static_cast<size_t>(header.fieldCount));
  for (int32 f = 0; f < header.fieldCount; ++f) {
    type_code type = r.U32();
    int32 count = r.I32();
    const char* name = r.String(1);
    // Each value takes at least four bytes, so a count beyond that is a
    // lie told before any value is read.
    if (name == nullptr || count < 1 || static_cast<size_t>(count) > r.Left() / 4)
      return B_BAD_DATA;
    std::string_view view(name);
    if (names.Contains(view)) return B_BAD_DATA;
    MessageData::Value value;
    if (ReadValue(r, type, out, &value) != B_OK) return B_BAD_DATA;
    MessageData::Field& field = out.Append(type, name, view.size(), value);
    names.Insert(view, static_cast<uint32>(f));
    for (int32 i = 1; i < count; ++i) {
      if (ReadValue(r, type, out, &value) != B_OK) return B_BAD_DATA;
      field.rest.push_back(value);
    }
  }
  return r.Left() == 0 ? B_OK : B_BAD_DATA;
}

// Reads exactly `size` bytes unless the stream ends or fails first.
ssize_t ReadFully(BDataIO* stream, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = stream->Read(buffer + done, size - done);
    if (got < 0) return got;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t BMessage::FlattenedSize() const {
  return static_cast<ssize_t>(BPrivate::kMessageHeaderSize + BodySize(fData.get()));
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const {
  size_t body = BodySize(fData.get());
  if (body > static_cast<size_t>(INT32_MAX)) return B_NO_MEMORY;
  if (buffer == nullptr || size < 0 ||
      static_cast<size_t>(size) < BPrivate::kMessageHeaderSize + body)
    return B_BAD_VALUE;
  WriteMessage(what, fData.get(), body, buffer);
  return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const {
  if (stream == nullptr) return B_BAD_VALUE;
  size_t body = BodySize(fData.get());
  if (body > static_cast<size_t>(INT32_MAX)) return B_NO_MEMORY;
  std::vector<char> bytes(BPrivate::kMessageHeaderSize + body);
  WriteMessage(what, fData.get(), body, bytes.data());
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = stream->Write(bytes.data() + done, bytes.size() - done);
    if (wrote < 0) return static_cast<status_t>(wrote);
    if (wrote == 0) return B_IO_ERROR;
    done += static_cast<size_t>(wrote);
  }
  if (size != nullptr) *size = static_cast<ssize_t>(done);
  return B_OK;
}

// Memory that cannot be had fails a read as bad data does: the message
// is left empty and the caller hears B_NO_MEMORY. Nothing here may throw
// past the kit, whose callers never expect an exception.
status_t BMessage::Unflatten(const char* buffer, ssize_t size) try {
  MakeEmpty();
  what = 0;
  if (size < 0 || (buffer == nullptr && size > 0)) return B_BAD_VALUE;
  Header header;
  status_t status = ReadHeader(buffer, static_cast<size_t>(size), &header);
  if (status != B_OK) return status;
  size_t available = static_cast<size_t>(size) - BPrivate::kMessageHeaderSize;
  if (header.bodySize > available) return B_BAD_DATA;
  auto read = std::make_unique<MessageData>();
  status = ReadBody(header, buffer + BPrivate::kMessageHeaderSize, *read);
  if (status != B_OK) return status;
  what = header.what;
  if (!read->fields.empty()) fData = std::move(read);
  return B_OK;
} catch (const std::bad_alloc&) {
  MakeEmpty();
  what = 0;
  return B_NO_MEMORY;
}

status_t BMessage::Unflatten(BDataIO* stream) try {
  MakeEmpty();
  what = 0;
  if (stream == nullptr) return B_BAD_VALUE;
  std::vector<char> bytes(BPrivate::kMessageHeaderSize);
  ssize_t got = ReadFully(stream, bytes.data(), bytes.size());
  if (got < 0) return static_cast<status_t>(got);
  Header header;
  status_t status = ReadHeader(bytes.data(), static_cast<size_t>(got), &header);
  if (status != B_OK) return status;

  // The header's size is only a claim: keep only bytes that arrived.
  const size_t whole = BPrivate::kMessageHeaderSize + header.bodySize;
  char chunk[4096];
  while (bytes.size() < whole) {
    size_t want = std::min(sizeof chunk, whole - bytes.size());
    got = ReadFully(stream, chunk, want);
    if (got < 0) return static_cast<status_t>(got);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (static_cast<size_t>(got) < want) return B_BAD_DATA;
  }
  // Read whole, the bytes are a buffer like any other.
  return Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
} catch (const std::bad_alloc&) {
  MakeEmpty();
  what = 0;
  return B_NO_MEMORY;
}
