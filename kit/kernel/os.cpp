/*
 * Answers the calling thread's id, a monotonic clock in microseconds and a sleep that outlasts
 * signals, straight from system calls.
 */
#include <errno.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <OS.h>

extern "C" thread_id find_thread(const char* name) {
  if (name != nullptr) return B_NAME_NOT_FOUND;
  static thread_local thread_id self = (thread_id)syscall(SYS_gettid);
  return self;
}

extern "C" bigtime_t system_time(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

extern "C" status_t snooze(bigtime_t microseconds) {
  if (microseconds < 0) return B_BAD_VALUE;
  struct timespec wait = {(time_t)(microseconds / 1000000), (long)(microseconds % 1000000) * 1000};
  // nanosleep stores the unslept time back in `wait`, so after a signal the loop sleeps just the
  // rest.
  while (nanosleep(&wait, &wait) != 0)
    if (errno != EINTR) return status_from_errno(errno);
  return B_OK;
}
