#include "gsdll/time_limit.h"

#include <math.h>
#include <stdlib.h>

namespace gsdll {

namespace {

constexpr char kTimeLimitVariable[] = "ORVENT_GS_TIME_LIMIT";
constexpr double kDefaultSeconds = 60;
// A week; beyond it a value is taken for a mistake.
constexpr double kLongestSeconds = 7 * 24 * 3600;

}  // namespace

int64_t time_limit_ms() {
  double seconds = kDefaultSeconds;
  if (const char* text = getenv(kTimeLimitVariable); text != nullptr && text[0] != '\0') {
    char* end;
    double value = strtod(text, &end);
    if (*end == '\0' && isfinite(value) && value > 0 && value <= kLongestSeconds)
      seconds = value;
  }
  return (int64_t)ceil(seconds * 1000);
}

}  // namespace gsdll
