// What an interpreter tells while it carries out a command, handed on to the add-on's
// callback: interpreter output and input, the device opening and closing, its size, finished
// pages, a PDF's page count.
#ifndef ORVENT_GSDLL_WORKER_EVENTS_H
#define ORVENT_GSDLL_WORKER_EVENTS_H

#include <stdint.h>

#include "gsdll/gsdll.h"

namespace gsdll {

enum class Answer {
  kDone,       // the command ended; `code` holds Ghostscript's result
  kLastPage,   // the callback took a page as the last one it wants: the rest need not run
  kTimedOut,   // the deadline passed first
  kOverLimit,  // the watch said the conversion passed a limit
  kBroken,     // the worker is gone or said something it should not
};

// Whether the conversion may go on; asked now and then while the answer is awaited.
typedef bool (*Watch)();

// Waits for the answer to the command just sent, on the calling thread, which is where the
// callback runs. `deadline_ms` is on the monotonic clock.
Answer await_answer(int socket, int64_t deadline_ms, GSDLL_CALLBACK callback, Watch watch,
                    int* code);

// Whether the worker refused a page too large since this was last asked.
bool take_page_refusal();

// Tells the callback that the device closed, when the worker ended without saying so.
void close_device(GSDLL_CALLBACK callback);

}  // namespace gsdll

#endif
