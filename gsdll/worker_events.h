// What the worker tells while it carries out a command, handed on to the system's callback:
// interpreter output and input, the device opening and closing, its size, finished pages.
#ifndef ORVENT_GSDLL_WORKER_EVENTS_H
#define ORVENT_GSDLL_WORKER_EVENTS_H

#include <stdint.h>

#include "gsdll/gsdll.h"

namespace gsdll {

enum class Answer {
  kDone,      // the command ended; `code` holds Ghostscript's result
  kTimedOut,  // the deadline passed first
  kBroken,    // the worker is gone or said something it should not
};

// Waits for the answer to the command just sent, on the calling thread, which is where the
// callback runs. `deadline_ms` is on the monotonic clock.
Answer await_answer(int socket, int64_t deadline_ms, GSDLL_CALLBACK callback, int* code);

// Tells the callback that the device closed, when the worker ended without saying so.
void close_device(GSDLL_CALLBACK callback);

}  // namespace gsdll

#endif
