// A message: a code and a few named, typed fields (booleans, 32-bit integers, floats,
// rectangles), kept in a small fixed-size form that copies as it is.
#ifndef KIT_MESSAGE_H
#define KIT_MESSAGE_H

#include <Rect.h>
#include <SupportDefs.h>

class BMessage {
 public:
  BMessage() : what(0) {}
  explicit BMessage(uint32 what) : what(what) {}
  BMessage(const BMessage& other);
  BMessage& operator=(const BMessage& other);
  virtual ~BMessage();

  // A field holds one value of one type; adding a name that is there already replaces its
  // value. B_BAD_TYPE when the field holds another type, B_BAD_VALUE for a name longer than
  // 31 bytes, B_NO_MEMORY once the message holds as many fields as it can.
  status_t AddBool(const char* name, bool value);
  status_t AddInt32(const char* name, int32 value);
  status_t AddFloat(const char* name, float value);
  status_t AddRect(const char* name, BRect value);
  // B_NAME_NOT_FOUND when the message has no such field of that type; a field of another
  // type is not found.
  status_t FindBool(const char* name, bool* value) const;
  status_t FindInt32(const char* name, int32* value) const;
  status_t FindFloat(const char* name, float* value) const;
  status_t FindRect(const char* name, BRect* value) const;
  int32 CountFields() const { return fFieldCount; }
  void MakeEmpty();

  uint32 what;

 private:
  static constexpr int32 kMaxFields = 8;
  static constexpr int32 kMaxNameLength = 31;
  static constexpr size_t kLargestValue = sizeof(BRect);
  struct Field {
    char name[kMaxNameLength + 1];
    type_code type;
    uint8 value[kLargestValue];
  };

  Field* FieldNamed(const char* name) const;
  status_t AddValue(const char* name, type_code type, const void* value, size_t size);
  status_t FindValue(const char* name, type_code type, void* value, size_t size) const;

  Field fFields[kMaxFields];
  int32 fFieldCount = 0;
};

#endif
