/*
 * Keeps a message's data as a fixed array of named, typed fields inside the object. The typed Add
 * and Find methods hand their value's type code and size to AddValue and FindValue, which move raw
 * bytes, so copying a message is a plain copy of its fields.
 */
#include <string.h>

#include <Message.h>
#include <TypeConstants.h>

BMessage::BMessage(const BMessage& other) { *this = other; }

BMessage& BMessage::operator=(const BMessage& other) {
  what = other.what;
  fFieldCount = other.fFieldCount;
  // Only the slots in use are copied: with three fields, 3 * sizeof(Field) bytes.
  memcpy(fFields, other.fFields, sizeof(Field) * (size_t)other.fFieldCount);
  return *this;
}

BMessage::~BMessage() = default;

BMessage::Field* BMessage::FieldNamed(const char* name) const {
  for (int32 i = 0; i < fFieldCount; i++)
    if (strcmp(fFields[i].name, name) == 0) return const_cast<Field*>(&fFields[i]);
  return nullptr;
}

status_t BMessage::AddValue(const char* name, type_code type, const void* value, size_t size) {
  if (name == nullptr || strlen(name) > kMaxNameLength) return B_BAD_VALUE;
  // A name holds one value: adding int32 7 and then 9 under the same name leaves one field with 9,
  // while another type is refused.
  Field* field = FieldNamed(name);
  if (field != nullptr && field->type != type) return B_BAD_TYPE;
  if (field == nullptr) {
    // A full array refuses new names only; existing ones can still be overwritten.
    if (fFieldCount == kMaxFields) return B_NO_MEMORY;
    field = &fFields[fFieldCount++];
    strcpy(field->name, name);
    field->type = type;
  }
  memcpy(field->value, value, size);
  return B_OK;
}

status_t BMessage::FindValue(const char* name, type_code type, void* value, size_t size) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* field = FieldNamed(name);
  // A type mismatch reads as a missing field, and *value keeps what it had.
  if (field == nullptr || field->type != type) return B_NAME_NOT_FOUND;
  // A null pointer turns the call into a test for the field's presence.
  if (value != nullptr) memcpy(value, field->value, size);
  return B_OK;
}

status_t BMessage::AddBool(const char* name, bool value) {
  return AddValue(name, B_BOOL_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt32(const char* name, int32 value) {
  return AddValue(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddFloat(const char* name, float value) {
  return AddValue(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::AddRect(const char* name, BRect value) {
  return AddValue(name, B_RECT_TYPE, &value, sizeof(value));
}

status_t BMessage::FindBool(const char* name, bool* value) const {
  return FindValue(name, B_BOOL_TYPE, value, sizeof(*value));
}

status_t BMessage::FindInt32(const char* name, int32* value) const {
  return FindValue(name, B_INT32_TYPE, value, sizeof(*value));
}

status_t BMessage::FindFloat(const char* name, float* value) const {
  return FindValue(name, B_FLOAT_TYPE, value, sizeof(*value));
}

status_t BMessage::FindRect(const char* name, BRect* value) const {
  return FindValue(name, B_RECT_TYPE, value, sizeof(*value));
}

// The what code stays, and the old bytes are out of reach because FieldNamed stops at fFieldCount.
void BMessage::MakeEmpty() { fFieldCount = 0; }
