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

status_t BMessage::AddInt32(const char* name, int32 value) {
  if (name == nullptr || strlen(name) > kMaxNameLength) return B_BAD_VALUE;
  for (int32 i = 0; i < fFieldCount; i++) {
    if (strcmp(fFields[i].name, name) == 0) {
      fFields[i].value = value;
      return B_OK;
    }
  }
  if (fFieldCount == kMaxFields) return B_NO_MEMORY;
  strcpy(fFields[fFieldCount].name, name);
  fFields[fFieldCount].value = value;
  fFieldCount++;
  return B_OK;
}

status_t BMessage::FindInt32(const char* name, int32* value) const {
  if (name == nullptr) return B_BAD_VALUE;
  for (int32 i = 0; i < fFieldCount; i++) {
    if (strcmp(fFields[i].name, name) == 0) {
      if (value != nullptr) *value = fFields[i].value;
      return B_OK;
    }
  }
  return B_NAME_NOT_FOUND;
}

void BMessage::MakeEmpty() { fFieldCount = 0; }
