/*
 * Swaps the header's fields in place, one routine for both directions. On a big-endian host
 * nothing changes; elsewhere a second swap undoes the first, so a header goes through just once.
 */
#include "formats/bitmap_header.h"

#include <ByteOrder.h>

namespace {

void swap_header(TranslatorBitmap* header, swap_action action) {
  swap_data(B_INT32_TYPE, &header->magic, sizeof(uint32), action);
  // The rectangle's four floats are swapped one by one.
  swap_data(B_RECT_TYPE, &header->bounds, sizeof(BRect), action);
  swap_data(B_INT32_TYPE, &header->rowBytes, sizeof(uint32), action);
  swap_data(B_INT32_TYPE, &header->colors, sizeof(color_space), action);
  swap_data(B_INT32_TYPE, &header->dataSize, sizeof(uint32), action);
}

}  // namespace

void bitmap_header_to_stream(TranslatorBitmap* header) {
  swap_header(header, B_SWAP_HOST_TO_BENDIAN);
}

void bitmap_header_from_stream(TranslatorBitmap* header) {
  swap_header(header, B_SWAP_BENDIAN_TO_HOST);
}
