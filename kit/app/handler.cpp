#include <stdlib.h>
#include <string.h>

#include <Handler.h>

BHandler::BHandler(const char* name) { SetName(name); }

BHandler::~BHandler() { free(fName); }

void BHandler::SetName(const char* name) {
  free(fName);
  fName = name != nullptr ? strdup(name) : nullptr;
}

void BHandler::MessageReceived(BMessage*) {}
