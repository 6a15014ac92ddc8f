#include <string.h>

#include <Message.h>

BMessage::BMessage(const BMessage& other) { *this = other; }

BMessage& BMessage::operator=(const BMessage& other) {
  what = other.what;
  fFieldCount = other.fFieldCount;
  memcpy(fFields, other.fFields, sizeof(fFields));
  return *this;
}

BMessage::~BMessage() = default;

BMessage::Field* BMessage::Place(const char* name, status_t* status) {
  *status = B_OK;
  if (name == nullptr || strlen(name) > kMaxNameLength) {
    *status = B_BAD_VALUE;
    return nullptr;
  }
  for (int32 i = 0; i < fFieldCount; i++)
    if (strcmp(fFields[i].name, name) == 0) return &fFields[i];
  if (fFieldCount == kMaxFields) {
    *status = B_NO_MEMORY;
    return nullptr;
  }
  Field* field = &fFields[fFieldCount++];
  strcpy(field->name, name);
  return field;
}

const BMessage::Field* BMessage::Lookup(const char* name, Type type) const {
  if (name == nullptr) return nullptr;
  for (int32 i = 0; i < fFieldCount; i++)
    if (strcmp(fFields[i].name, name) == 0) return fFields[i].type == type ? &fFields[i] : nullptr;
  return nullptr;
}

status_t BMessage::AddInt32(const char* name, int32 value) {
  status_t status;
  Field* field = Place(name, &status);
  if (field == nullptr) return status;
  field->type = Type::kInt32;
  field->value = value;
  return B_OK;
}

status_t BMessage::AddFloat(const char* name, float value) {
  status_t status;
  Field* field = Place(name, &status);
  if (field == nullptr) return status;
  field->type = Type::kFloat;
  field->number = value;
  return B_OK;
}

status_t BMessage::AddRect(const char* name, BRect value) {
  status_t status;
  Field* field = Place(name, &status);
  if (field == nullptr) return status;
  field->type = Type::kRect;
  field->rect = value;
  return B_OK;
}

status_t BMessage::FindInt32(const char* name, int32* value) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* field = Lookup(name, Type::kInt32);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (value != nullptr) *value = field->value;
  return B_OK;
}

status_t BMessage::FindFloat(const char* name, float* value) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* field = Lookup(name, Type::kFloat);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (value != nullptr) *value = field->number;
  return B_OK;
}

status_t BMessage::FindRect(const char* name, BRect* value) const {
  if (name == nullptr) return B_BAD_VALUE;
  const Field* field = Lookup(name, Type::kRect);
  if (field == nullptr) return B_NAME_NOT_FOUND;
  if (value != nullptr) *value = field->rect;
  return B_OK;
}

void BMessage::MakeEmpty() { fFieldCount = 0; }
