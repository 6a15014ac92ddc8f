// A message: a code and, later, named fields.
#ifndef KIT_MESSAGE_H
#define KIT_MESSAGE_H

#include <SupportDefs.h>

class BMessage {
 public:
  BMessage() : what(0) {}
  explicit BMessage(uint32 what) : what(what) {}
  virtual ~BMessage();

  uint32 what;
};

#endif
