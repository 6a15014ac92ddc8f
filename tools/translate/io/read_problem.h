// Why a reader refused its input, in words a person can act on, with the status that goes
// with them.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_READ_PROBLEM_H
#define ORVENT_TOOLS_TRANSLATE_IO_READ_PROBLEM_H

#include <SupportDefs.h>

struct ReadProblem {
  static constexpr size_t kTextSize = 200;

  status_t status = B_OK;
  char text[kTextSize] = "";

  // Records the first problem only: a later one is usually a consequence of it.
  status_t Set(status_t status, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

#endif
