// BMessage: adding and finding fields. The byte form is in
// MessageFlatten.cpp; the layout of the fields in MessageData.h.
#include <Message.h>

#include <String.h>

#include "app/BlockCache.h"
#include "app/MessageData.h"

#include <cstring>

using Data = BPrivate::MessageData;

namespace {

// The value at `index` of field `name` of `type`, or null with *status.
const Data::Value* Lookup(const Data* data, const char* name, int32 index,
                          type_code type, status_t* status) {
  // The checks run from the outside in, and the first that fails decides the error. A message that
  // holds no data yet is treated as one without the field, so callers may pass a null `data`.
  if (name == nullptr) {
    *status = B_BAD_VALUE;
    return nullptr;
  }
  const Data::Field* field =
      data != nullptr ? data->Find(name, std::strlen(name)) : nullptr;
  if (field == nullptr) {
    *status = B_NAME_NOT_FOUND;
    return nullptr;
  }
  if (field->type != type) {
    *status = B_BAD_TYPE;
    return nullptr;
  }
  // With two values stored, indexes 0 and 1 pass, while 2 and -1 give B_BAD_INDEX.
  if (index < 0 || index >= field->Count()) {
    *status = B_BAD_INDEX;
    return nullptr;
  }
  *status = B_OK;
  // This points into the message's own data, which a later add may move and MakeEmpty frees, so
  // the finders read from it at once.
  return &field->At(index);
}

}  // namespace

namespace {

using MessageBlocks = BPrivate::BlockCache<sizeof(BMessage)>;
using DataBlocks = BPrivate::BlockCache<sizeof(Data)>;

}  // namespace

// A class made from BMessage that is larger than it gets plain memory.
void* BMessage::operator new(size_t size) {
  return size == sizeof(BMessage) ? MessageBlocks::Take() : ::operator new(size);
}

void BMessage::operator delete(void* block, size_t size) {
  // This test must mirror the one in operator new: a block of another size put into the cache
  // would later be handed out as a BMessage.
  if (size == sizeof(BMessage))
    MessageBlocks::Give(block);
  else
    ::operator delete(block);
}

// A message with fields owns a second heap block, its data, which is made and freed along with it;
// hence a cache for that size too.
void* BPrivate::MessageData::operator new(size_t size) {
  return size == sizeof(Data) ? DataBlocks::Take() : ::operator new(size);
}

void BPrivate::MessageData::operator delete(void* block, size_t size) {
  if (size == sizeof(Data))
    DataBlocks::Give(block);
  else
    ::operator delete(block);
}

BMessage::BMessage() = default;
BMessage::BMessage(uint32 code) : what(code) {}

// The fields are copied, not shared, so adding to one message never shows in the other.
BMessage::BMessage(const BMessage& other)
    : what(other.what),
      fData(other.fData ? std::make_unique<Data>(*other.fData) : nullptr) {}

BMessage& BMessage::operator=(const BMessage& other) {
  if (this != &other) {
    what = other.what;
    // The copy is complete before the old data is released. Strings found earlier in this message
    // are dangling afterwards.
    fData = other.fData ? std::make_unique<Data>(*other.fData) : nullptr;
  }
  return *this;
}

BMessage::~BMessage() = default;

// Adds `value` to the field `name` of `type`; `store` runs only when the
// add goes ahead, to put the value's bytes into the arena.
template <typename StoreValue>
static status_t AddValue(std::unique_ptr<Data>& data, const char* name,
                         type_code type, StoreValue store) {
  if (name == nullptr || name[0] == '\0') return B_BAD_VALUE;
  // Data is made on the first add, so a message that carries only `what` costs one block.
  if (!data) data = std::make_unique<Data>();
  size_t length = std::strlen(name);
  Data::Field* field = data->Find(name, length);
  // The first value fixes the type of a field: after AddInt32 on "size", AddFloat on "size"
  // returns B_BAD_TYPE and changes nothing, because `store` has not run yet.
  if (field != nullptr && field->type != type) return B_BAD_TYPE;

  Data::Value value;
  store(*data, value);
  if (field == nullptr) {
    data->Append(type, name, length, value);
  } else {
    // `field` was looked up before `store` ran, so a `store` must not add fields, or this pointer
    // could dangle.
    field->rest.push_back(value);
  }
  return B_OK;
}

status_t BMessage::AddString(const char* name, const char* string) {
  if (string == nullptr) return B_BAD_VALUE;
  return AddValue(fData, name, B_STRING_TYPE, [&](Data& data, Data::Value& v) {
    size_t length = std::strlen(string);
    // The value keeps an offset and a length instead of a pointer, so it doesn't depend on where
    // the bytes lie in memory.
    v.string.offset = data.Store(string, length);
    v.string.length = static_cast<uint32>(length);
  });
}

status_t BMessage::AddString(const char* name, const BString& string) {
  // Going through the C string means that text after an embedded zero byte is not added.
  return AddString(name, string.String());
}

status_t BMessage::AddInt32(const char* name, int32 value) {
  return AddValue(fData, name, B_INT32_TYPE,
                  [&](Data&, Data::Value& v) { v.int32Value = value; });
}

status_t BMessage::AddFloat(const char* name, float value) {
  return AddValue(fData, name, B_FLOAT_TYPE,
                  [&](Data&, Data::Value& v) { v.floatValue = value; });
}

status_t BMessage::AddPoint(const char* name, BPoint point) {
  return AddValue(fData, name, B_POINT_TYPE,
                  [&](Data&, Data::Value& v) { v.pointValue = point; });
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  return AddValue(fData, name, B_REF_TYPE, [&](Data& data, Data::Value& v) {
    // The index is read before the push: with two refs already held, the new one gets 2 and lands
    // in refs[2].
    v.refIndex = static_cast<uint32>(data.refs.size());
    data.refs.push_back(*ref);
  });
}

status_t BMessage::FindString(const char* name, const char** string) const {
  return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index,
                              const char** string) const {
  if (string == nullptr) return B_BAD_VALUE;
  status_t status;
  const Data::Value* value = Lookup(fData.get(), name, index, B_STRING_TYPE, &status);
  // The caller gets a pointer into this message, not a copy; it must not be used once the message
  // is emptied or deleted.
  if (value != nullptr) *string = fData->String(*value);
  return status;
}

status_t BMessage::FindString(const char* name, BString* string) const {
  return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index,
                              BString* string) const {
  if (string == nullptr) return B_BAD_VALUE;
  const char* text = nullptr;
  status_t status = FindString(name, index, &text);
  // On failure the caller's string keeps its old content.
  if (status == B_OK) string->SetTo(text);
  return status;
}

status_t BMessage::FindInt32(const char* name, int32* value) const {
  return FindInt32(name, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const {
  if (value == nullptr) return B_BAD_VALUE;
  status_t status;
  const Data::Value* found = Lookup(fData.get(), name, index, B_INT32_TYPE, &status);
  // A failed find leaves `*value` alone, so a caller can set a default first and ignore the
  // status.
  if (found != nullptr) *value = found->int32Value;
  return status;
}

status_t BMessage::FindFloat(const char* name, float* value) const {
  return FindFloat(name, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const {
  if (value == nullptr) return B_BAD_VALUE;
  status_t status;
  // Types must match exactly and nothing is converted: a field added with AddInt32 gives
  // B_BAD_TYPE here.
  const Data::Value* found = Lookup(fData.get(), name, index, B_FLOAT_TYPE, &status);
  if (found != nullptr) *value = found->floatValue;
  return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const {
  return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const {
  if (point == nullptr) return B_BAD_VALUE;
  status_t status;
  const Data::Value* found = Lookup(fData.get(), name, index, B_POINT_TYPE, &status);
  if (found != nullptr) *point = found->pointValue;
  return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const {
  return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const {
  if (ref == nullptr) return B_BAD_VALUE;
  status_t status;
  const Data::Value* found = Lookup(fData.get(), name, index, B_REF_TYPE, &status);
  // The refs of all fields share one list, so `index` counts within the field and refIndex within
  // the list: value 0 of a second field may be refs[2].
  if (found != nullptr) *ref = fData->refs[found->refIndex];
  return status;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Data::Field* field =
      fData ? fData->Find(name, std::strlen(name)) : nullptr;
  if (field == nullptr) return B_NAME_NOT_FOUND;
  // Either result may be null when the caller doesn't need it.
  if (type != nullptr) *type = field->type;
  if (count != nullptr) *count = field->Count();
  return B_OK;
}

int32 BMessage::CountNames(type_code type) const {
  if (!fData) return 0;
  int32 count = 0;
  // Counts fields, not values: three refs under one name and one int32 under another make 2 for
  // B_ANY_TYPE and 1 for B_REF_TYPE.
  for (const Data::Field& field : fData->fields)
    if (type == B_ANY_TYPE || field.type == type) ++count;
  return count;
}

// `what` plays no part here: a message with only a command code is empty.
bool BMessage::IsEmpty() const { return !fData || fData->fields.empty(); }

// Drops the fields but keeps `what`; the next add makes new data.
void BMessage::MakeEmpty() { fData.reset(); }
