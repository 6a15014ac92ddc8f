// CLOCK_MONOTONIC in milliseconds: the clock every deadline of the system's processes is on.
#ifndef ORVENT_OS_CLOCK_H
#define ORVENT_OS_CLOCK_H

#include <stdint.h>
#include <time.h>

namespace os {

inline int64_t monotonic_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// No deadline: wait as long as it takes.
constexpr int64_t kNoDeadline = -1;

}  // namespace os

#endif
