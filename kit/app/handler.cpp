/*
 * Gives a handler its name and its tie to one looper: a handler leaves that looper's list when
 * destroyed, and locking it means locking the looper.
 */
#include <stdlib.h>
#include <string.h>

#include <Handler.h>
#include <Looper.h>

BHandler::BHandler(const char* name) { SetName(name); }

BHandler::~BHandler() {
  // A looper removes itself from its own list when it goes.
  if (fLooper != nullptr && fLooper != this) fLooper->RemoveHandler(this);
  free(fName);
}

void BHandler::SetName(const char* name) {
  free(fName);
  fName = name != nullptr ? strdup(name) : nullptr;
}

void BHandler::MessageReceived(BMessage*) {}

// False without a looper, so UnlockLooper belongs only after a true result.
bool BHandler::LockLooper() { return fLooper != nullptr && fLooper->Lock(); }

void BHandler::UnlockLooper() {
  if (fLooper != nullptr) fLooper->Unlock();
}
