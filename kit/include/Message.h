// A message: a code and a few named integer fields.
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

  // A field holds one value; adding a name that is there already replaces its value.
  status_t AddInt32(const char* name, int32 value);
  status_t AddFloat(const char* name, float value);
  status_t AddRect(const char* name, BRect value);
  // B_NAME_NOT_FOUND when the message has no such field of that type.
  status_t FindInt32(const char* name, int32* value) const;
  status_t FindFloat(const char* name, float* value) const;
  status_t FindRect(const char* name, BRect* value) const;
  int32 CountFields() const { return fFieldCount; }
  void MakeEmpty();

  uint32 what;

 private:
  static constexpr int32 kMaxFields = 8;
  static constexpr int32 kMaxNameLength = 31;
  enum class Type { kInt32, kFloat, kRect };
  struct Field {
    char name[kMaxNameLength + 1];
    Type type;
    int32 value;
    float number;
    BRect rect;
  };
  Field* Place(const char* name, status_t* status);
  const Field* Lookup(const char* name, Type type) const;
  Field fFields[kMaxFields];
  int32 fFieldCount = 0;
};

#endif
