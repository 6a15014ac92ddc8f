/*
 * Formats a problem into a fixed buffer, cutting longer text, and returns whichever status was
 * recorded first.
 */
#include "io/read_problem.h"

#include <stdarg.h>
#include <stdio.h>

status_t ReadProblem::Set(status_t newStatus, const char* format, ...) {
  if (status != B_OK) return status;
  status = newStatus;
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  return status;
}
