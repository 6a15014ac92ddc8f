/*
 * Remembers a looper and a handler in it, and sends to them only while the looper is still
 * registered as alive.
 */
#include <Handler.h>
#include <Looper.h>
#include <Messenger.h>

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result) {
  status_t status = B_OK;
  if (handler != nullptr) {
    BLooper* own = handler->Looper();
    // A handler without a looper can't receive, and a looper named along with it must be the
    // handler's own.
    if (own == nullptr || (looper != nullptr && own != looper)) {
      status = B_BAD_HANDLER;
    } else {
      fHandler = const_cast<BHandler*>(handler);
      fLooper = own;
    }
  } else if (looper != nullptr) {
    fLooper = const_cast<BLooper*>(looper);
    fHandler = fLooper;
  } else {
    status = B_BAD_VALUE;
  }
  if (result != nullptr) *result = status;
}

bool BMessenger::IsValid() const { return fLooper != nullptr && BLooper::IsAlive(fLooper); }

BHandler* BMessenger::Target(BLooper** looper) const {
  if (looper != nullptr) *looper = IsValid() ? fLooper : nullptr;
  return IsValid() ? fHandler : nullptr;
}

status_t BMessenger::SendMessage(BMessage* message, BHandler*) const {
  if (message == nullptr) return B_BAD_VALUE;
  if (fLooper == nullptr) return B_BAD_PORT;
  // The check and the post share one lock there; asking IsValid first would leave a gap in which
  // the looper could go.
  return BLooper::PostIfAlive(fLooper, message, fHandler);
}

status_t BMessenger::SendMessage(uint32 what, BHandler* replyTo) const {
  BMessage message(what);
  return SendMessage(&message, replyTo);
}
