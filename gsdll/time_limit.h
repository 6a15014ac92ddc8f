// How long one conversion may run before the adapter stops it.
#ifndef ORVENT_GSDLL_TIME_LIMIT_H
#define ORVENT_GSDLL_TIME_LIMIT_H

#include <stdint.h>

namespace gsdll {

// In milliseconds: ORVENT_GS_TIME_LIMIT (seconds, a positive number) when it is set and
// valid, else 60 seconds.
int64_t time_limit_ms();

}  // namespace gsdll

#endif
