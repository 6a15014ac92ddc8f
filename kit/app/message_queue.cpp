/*
 * Passes messages from posting threads to a looper's thread: a mutex guards the list, and a pipe
 * lets the reader sleep in poll until Push writes a byte or another descriptor becomes ready.
 */
#include "message_queue.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

MessageQueue::MessageQueue() {
  // Both ends are non-blocking so that Push can't stall on a full pipe and DrainWake stops at an
  // empty one.
  if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) fWake[0] = fWake[1] = -1;
}

MessageQueue::~MessageQueue() {
  for (Entry& entry : fEntries) delete entry.message;
  if (fWake[0] >= 0) close(fWake[0]);
  if (fWake[1] >= 0) close(fWake[1]);
}

void MessageQueue::Push(BMessage* message, BHandler* target) {
  {
    std::lock_guard<std::mutex> hold(fMutex);
    fEntries.push_back({message, target});
  }
  // A full pipe already wakes the reader; the byte itself carries nothing.
  char byte = 1;
  if (fWake[1] >= 0) (void)!write(fWake[1], &byte, 1);
}

bool MessageQueue::Pop(BMessage** message, BHandler** target) {
  std::lock_guard<std::mutex> hold(fMutex);
  if (fEntries.empty()) return false;
  *message = fEntries.front().message;
  *target = fEntries.front().target;
  fEntries.pop_front();
  return true;
}

bool MessageQueue::IsEmpty() {
  std::lock_guard<std::mutex> hold(fMutex);
  return fEntries.empty();
}

void MessageQueue::DrainWake() {
  char bytes[64];
  while (read(fWake[0], bytes, sizeof(bytes)) > 0) {
  }
}

bool MessageQueue::Next(BMessage** message, BHandler** target, int other) {
  for (;;) {
    // Checked again after each drain: Push adds the entry before writing its byte, so a drained
    // byte's message is already in the list.
    if (Pop(message, target)) return true;
    pollfd waits[2] = {{fWake[0], POLLIN, 0}, {other, POLLIN, 0}};
    int count = other >= 0 ? 2 : 1;
    int ready = poll(waits, count, -1);
    if (ready < 0 && errno != EINTR) return false;
    if (waits[0].revents != 0) DrainWake();
    // The other descriptor ends the wait, but a message that arrived with it is still returned.
    if (count == 2 && waits[1].revents != 0) return Pop(message, target);
  }
}
