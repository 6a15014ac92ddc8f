/*
 * Pairs a message it owns with a target, and sends that message, or another given for one call,
 * through a messenger.
 */
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message) {
  SetTarget(handler, looper);
}

BInvoker::~BInvoker() { delete fMessage; }

status_t BInvoker::SetMessage(BMessage* message) {
  // Setting the same pointer again must change nothing, since the delete below would destroy the
  // message being kept.
  if (message == fMessage) return B_OK;
  delete fMessage;
  fMessage = message;
  return B_OK;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper) {
  status_t status = B_OK;
  fMessenger = BMessenger(handler, looper, &status);
  return status;
}

status_t BInvoker::SetTarget(BMessenger messenger) {
  fMessenger = messenger;
  return B_OK;
}

status_t BInvoker::Invoke(BMessage* message) {
  // A message passed in replaces the stored one for this call only and stays the caller's, as
  // posting copies it.
  BMessage* sent = message != nullptr ? message : fMessage;
  if (sent == nullptr) return B_BAD_VALUE;
  return fMessenger.SendMessage(sent);
}
