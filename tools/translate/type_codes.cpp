/*
 * Converts type codes between four characters and a 32-bit number, first character in the highest
 * byte, so that the two directions mirror each other.
 */
#include "type_codes.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr size_t kCodeLength = 4;

uint32 code_from_characters(const char* text) {
  uint32 type = 0;
  // "TEXT" becomes 0x54455854. The cast to uint8 stops a byte above 0x7F from sign-extending over
  // the characters before it.
  for (size_t i = 0; i < kCodeLength; i++) type = (type << 8) | (uint8)text[i];
  return type;
}

bool printable(uint8 byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

bool parse_type_code(const char* text, uint32* type) {
  if (strlen(text) != kCodeLength) return false;
  *type = code_from_characters(text);
  return true;
}

void format_type_code(uint32 type, char (&text)[kTypeCodeTextSize]) {
  uint8 bytes[kCodeLength] = {(uint8)(type >> 24), (uint8)(type >> 16), (uint8)(type >> 8),
                              (uint8)type};
  for (uint8 byte : bytes) {
    // One unprintable byte turns the whole code to hexadecimal: 0x12345678 starts with 0x12.
    if (!printable(byte)) {
      snprintf(text, sizeof(text), "0x%08x", type);
      return;
    }
  }
  snprintf(text, sizeof(text), "'%c%c%c%c'", bytes[0], bytes[1], bytes[2], bytes[3]);
}
