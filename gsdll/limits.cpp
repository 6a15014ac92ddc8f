#include "gsdll/limits.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>

namespace gsdll {

namespace {

// The limits already warned about in this process; the renderer's threads may ask at once.
std::mutex warnedLock;
const Limit* warned[4] = {};

}  // namespace

double limit_value(const Limit& limit) {
  const char* text = getenv(limit.variable);
  if (text == nullptr || text[0] == '\0') return limit.byDefault;
  char* end;
  double value = strtod(text, &end);
  if (*end == '\0' && isfinite(value) && value > 0 && value <= limit.largest) return value;
  std::lock_guard<std::mutex> hold(warnedLock);
  bool told = false;
  for (const Limit*& slot : warned) {
    if (slot == &limit) told = true;
    if (slot == nullptr && !told) {
      slot = &limit;
      // A value holding bytes a terminal would act on is not shown.
      bool printable = true;
      for (const char* c = text; *c != '\0'; c++) printable = printable && *c >= ' ' && *c <= '~';
      fprintf(stderr, "Orvent: %s=%s is not a positive number of %s; the limit stays %g\n",
              limit.variable, printable ? text : "(unprintable)", limit.unit, limit.byDefault);
      break;
    }
  }
  return limit.byDefault;
}

}  // namespace gsdll
