// The messages waiting for one looper, each with its target, and a descriptor that wakes the
// looper's thread when one arrives (so that it can wait on other descriptors too).
#ifndef KIT_APP_MESSAGE_QUEUE_H
#define KIT_APP_MESSAGE_QUEUE_H

#include <deque>
#include <mutex>

#include <Message.h>

class BHandler;

class MessageQueue {
 public:
  MessageQueue();
  ~MessageQueue();  // deletes what is still waiting
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  status_t InitCheck() const { return fWake[0] >= 0 ? B_OK : B_NO_MEMORY; }
  // Takes ownership of the message.
  void Push(BMessage* message, BHandler* target);
  // The oldest message, or false when none came before `other` (a descriptor, or -1 for none)
  // became readable; waits as long as neither happens.
  bool Next(BMessage** message, BHandler** target, int other);
  bool IsEmpty();

 private:
  struct Entry {
    BMessage* message;
    BHandler* target;
  };
  bool Pop(BMessage** message, BHandler** target);
  void DrainWake();

  std::mutex fMutex;
  std::deque<Entry> fEntries;
  int fWake[2] = {-1, -1};
};

#endif
