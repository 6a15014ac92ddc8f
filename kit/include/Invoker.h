// What sends a message to a target when it is used: a control, a menu item.
#ifndef KIT_INVOKER_H
#define KIT_INVOKER_H

#include <Message.h>
#include <Messenger.h>

class BHandler;
class BLooper;

class BInvoker {
 public:
  BInvoker() = default;
  // Takes ownership of the message.
  BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
  virtual ~BInvoker();  // deletes the message
  BInvoker(const BInvoker&) = delete;
  BInvoker& operator=(const BInvoker&) = delete;

  // Takes ownership of the new message and deletes the old one.
  virtual status_t SetMessage(BMessage* message);
  BMessage* Message() const { return fMessage; }
  uint32 Command() const { return fMessage != nullptr ? fMessage->what : 0; }

  // The handler's looper, or the looper itself when no handler is given. B_BAD_HANDLER when
  // the handler belongs to no looper (yet): the target is then unset.
  virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
  virtual status_t SetTarget(BMessenger messenger);
  bool IsTargetLocal() const { return true; }
  BHandler* Target(BLooper** looper = nullptr) const { return fMessenger.Target(looper); }
  BMessenger Messenger() const { return fMessenger; }

  // Sends a copy of the message given, or of the invoker's own; B_BAD_VALUE without one,
  // B_BAD_PORT without a target that still exists.
  virtual status_t Invoke(BMessage* message = nullptr);

 private:
  BMessage* fMessage = nullptr;
  BMessenger fMessenger;
};

#endif
