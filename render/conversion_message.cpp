/*
 * Formats a message, escapes it byte by byte and writes it out as one line in a single call.
 */
#include "render/conversion_message.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

constexpr size_t kLongestMessage = 1024;

bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

void tell(const ConversionState& state, const char* format, ...) {
  if (state.quiet) return;
  char text[kLongestMessage];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  // Sized for the worst case: 1023 bytes escaped to four characters each, the 8-byte prefix and
  // the newline need 4101 of 4112.
  char line[4 * kLongestMessage + 16] = "Orvent: ";
  size_t length = 8;
  for (const char* at = text; *at != '\0'; at++) {
    unsigned char c = (unsigned char)*at;
    if (printable(c))
      line[length++] = (char)c;
    else
      length += (size_t)snprintf(line + length, sizeof(line) - length, "\\x%02x", c);
  }
  line[length++] = '\n';
  fwrite(line, 1, length, stderr);
}
