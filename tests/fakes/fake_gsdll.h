// The fake library's controls, for tests that load it in-process (look them up with dlsym).
//
// Settings, each also taken from the environment at every init when not set here:
//   devices   FAKE_GSDLL_DEVICES   device names that open, comma-separated (default: all five)
//   size      FAKE_GSDLL_SIZE      "WxH" reported at init (default 612x792), "none" for no report
//   messages  FAKE_GSDLL_MESSAGES  sent at execute_end, comma-separated: page, sync, stdin, poll,
//                                  "size=WxH" (the device takes that size), "pages=N" (a PDF's
//                                  page count), "say=TEXT" (interpreter output, a line), or a
//                                  message number (default "page"); "result=N" makes
//                                  execute_end answer N. A page the callback answers non-zero
//                                  ends the document there, as the adapter does: no later
//                                  message is sent and execute_end answers 0; "page-and-on"
//                                  plays a library that runs on past the page whatever it hears
//   log file  FAKE_GSDLL_LOG       where every call is appended as one line
//   sandbox   FAKE_GSDLL_SANDBOX   "APPLIED REFUSED", the layer bits gsdll_sandbox answers;
//                                  unset, it answers -1
//
// The device holds a pattern that tells each pixel's place: blue = x & 255, green = y & 255,
// red = (x >> 8 & 15) | (y >> 8 & 15) << 4, and 0x55 in the unused byte.
#ifndef ORVENT_TESTS_FAKE_GSDLL_H
#define ORVENT_TESTS_FAKE_GSDLL_H

#include <stdint.h>

extern "C" {
// NULL keeps the environment's (or the default) value.
void fake_gsdll_configure(const char* devices, const char* size, const char* messages);
void fake_gsdll_reset();
// Every call so far, one line each: "init gs -sDEVICE=beos ...", "begin", "cont 42", ...
const char* fake_gsdll_log();
// The bytes given to execute_cont since the last init.
const char* fake_gsdll_fed(uint32_t* length);
}

enum {
  kFakeInitFailure = -100,  // what init answers for a device it does not have
  kFakePadding = 0x55,
};

inline uint32_t fake_device_pixel(int x, int y) {
  uint32_t blue = (uint32_t)x & 255, green = (uint32_t)y & 255;
  uint32_t red = ((uint32_t)(x >> 8) & 15) | (((uint32_t)(y >> 8) & 15) << 4);
  return blue | green << 8 | red << 16 | (uint32_t)kFakePadding << 24;
}

#endif
