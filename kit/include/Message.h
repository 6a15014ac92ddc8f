// A message: a code and a few named integer fields.
#ifndef KIT_MESSAGE_H
#define KIT_MESSAGE_H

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
  // B_NAME_NOT_FOUND when the message has no such field.
  status_t FindInt32(const char* name, int32* value) const;
  int32 CountFields() const { return fFieldCount; }
  void MakeEmpty();

  uint32 what;

 private:
  static constexpr int32 kMaxFields = 8;
  static constexpr int32 kMaxNameLength = 31;
  struct Field {
    char name[kMaxNameLength + 1];
    int32 value;
  };
  Field fFields[kMaxFields];
  int32 fFieldCount = 0;
};

#endif
