// Threads and time.
#ifndef KIT_OS_H
#define KIT_OS_H

#include <SupportDefs.h>

typedef int32 thread_id;

#ifdef __cplusplus
extern "C" {
#endif

// The calling thread's id when name is NULL; lookup by name is not offered.
thread_id find_thread(const char* name);
// Microseconds of a monotonic clock.
bigtime_t system_time(void);
status_t snooze(bigtime_t microseconds);

#ifdef __cplusplus
}
#endif

#endif
