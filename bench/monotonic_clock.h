// The one clock of the benchmark tools: CLOCK_MONOTONIC in seconds, the clock bench/tree-time
// reports its start and end on, so that the call timer's log lines up with its figures.
#ifndef ORVENT_BENCH_MONOTONIC_CLOCK_H
#define ORVENT_BENCH_MONOTONIC_CLOCK_H

#include <time.h>

inline double monotonic_now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

#endif
