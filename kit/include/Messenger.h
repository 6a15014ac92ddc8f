// Sends messages to a handler in its looper, from any thread; it never posts to a looper that
// is gone.
#ifndef KIT_MESSENGER_H
#define KIT_MESSENGER_H

#include <Message.h>

class BHandler;
class BLooper;

class BMessenger {
 public:
  BMessenger() = default;
  // The handler's own looper; with only a looper, the looper itself. `result` tells
  // B_BAD_HANDLER when the handler belongs to no looper, or to another one than given.
  explicit BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
                      status_t* result = nullptr);

  bool IsValid() const;
  BHandler* Target(BLooper** looper) const;
  bool IsTargetLocal() const { return true; }
  // The message is copied. B_BAD_PORT when the looper is gone.
  status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr) const;
  status_t SendMessage(uint32 what, BHandler* replyTo = nullptr) const;

  bool operator==(const BMessenger& other) const {
    return fHandler == other.fHandler && fLooper == other.fLooper;
  }

 private:
  BHandler* fHandler = nullptr;
  BLooper* fLooper = nullptr;
};

#endif
