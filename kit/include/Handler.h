// Something that receives messages.
#ifndef KIT_HANDLER_H
#define KIT_HANDLER_H

#include <SupportDefs.h>

class BLooper;
class BMessage;

class BHandler {
 public:
  explicit BHandler(const char* name = nullptr);
  virtual ~BHandler();
  BHandler(const BHandler&) = delete;
  BHandler& operator=(const BHandler&) = delete;

  const char* Name() const { return fName; }
  void SetName(const char* name);
  virtual void MessageReceived(BMessage* message);
  BLooper* Looper() const { return fLooper; }

 protected:
  friend class BLooper;
  void SetLooper(BLooper* looper) { fLooper = looper; }

 private:
  char* fName = nullptr;
  BLooper* fLooper = nullptr;
};

#endif
