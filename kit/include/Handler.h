// Something that receives messages, in the thread of the looper it belongs to.
#ifndef KIT_HANDLER_H
#define KIT_HANDLER_H

#include <SupportDefs.h>

class BLooper;
class BMessage;

class BHandler {
 public:
  explicit BHandler(const char* name = nullptr);
  virtual ~BHandler();  // leaves its looper
  BHandler(const BHandler&) = delete;
  BHandler& operator=(const BHandler&) = delete;

  const char* Name() const { return fName; }
  void SetName(const char* name);
  virtual void MessageReceived(BMessage* message);
  BLooper* Looper() const { return fLooper; }
  // Locks the looper this handler belongs to; false when it belongs to none.
  bool LockLooper();
  void UnlockLooper();

 protected:
  friend class BLooper;
  void SetLooper(BLooper* looper) { fLooper = looper; }

 private:
  char* fName = nullptr;
  BLooper* fLooper = nullptr;
};

#endif
