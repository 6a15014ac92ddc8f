/*
 * Matches a source's opening bytes against known signatures. A source under four bytes stays
 * unknown, even one that starts with "%!".
 */
#include "formats/recognition.h"

#include <string.h>

#include <TranslatorFormats.h>

namespace {

// High byte first, as the stream stores it, whatever the host's order.
constexpr uint8 kBitmapMagic[4] = {
    (B_TRANSLATOR_BITMAP >> 24) & 0xFF, (B_TRANSLATOR_BITMAP >> 16) & 0xFF,
    (B_TRANSLATOR_BITMAP >> 8) & 0xFF, B_TRANSLATOR_BITMAP & 0xFF};

}  // namespace

input_kind recognise_input(BPositionIO* source, uint8 first[4]) {
  source->Seek(0, SEEK_SET);
  if (source->Read(first, 4) != 4) return INPUT_UNKNOWN;
  if (memcmp(first, "%!", 2) == 0 || memcmp(first, "%PDF", 4) == 0) return INPUT_POSTSCRIPT;
  if (memcmp(first, kBitmapMagic, 4) == 0) return INPUT_BITMAP;
  return INPUT_UNKNOWN;
}
