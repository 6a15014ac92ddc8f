/*
 * Reverses the bytes of values in place, to go between the little-endian host and big-endian data.
 * swap_data checks type and length against the table's widths before it touches the data, and the
 * reversal relies on those checks.
 */
#include <string.h>

#include <ByteOrder.h>

namespace {

// Bytes per value of each type that swaps; a rectangle and a point are runs of floats.
struct SwapType {
  type_code type;
  size_t width;
};

// A type without a row here is refused by swap_data and reported as not swapped.
constexpr SwapType kSwapTypes[] = {
    {B_INT16_TYPE, 2},  {B_UINT16_TYPE, 2}, {B_INT32_TYPE, 4},  {B_UINT32_TYPE, 4},
    {B_FLOAT_TYPE, 4},  {B_RECT_TYPE, 4},   {B_POINT_TYPE, 4},  {B_INT64_TYPE, 8},
    {B_UINT64_TYPE, 8}, {B_OFF_T_TYPE, 8},  {B_DOUBLE_TYPE, 8},
};

// Whole values that a type's data must come in.
size_t unit_of(type_code type) {
  // A rectangle is four floats and a point two, so 20 bytes are five whole floats but no valid
  // rectangle data.
  if (type == B_RECT_TYPE) return 16;
  if (type == B_POINT_TYPE) return 8;
  for (const SwapType& entry : kSwapTypes)
    if (entry.type == type) return entry.width;
  return 0;
}

size_t width_of(type_code type) {
  for (const SwapType& entry : kSwapTypes)
    if (entry.type == type) return entry.width;
  return 0;
}

// Needs a width above 0 that divides the length. With width 4, the bytes 1 2 3 4 become 4 3 2 1.
void reverse_each(uint8* data, size_t length, size_t width) {
  for (size_t at = 0; at < length; at += width)
    for (size_t i = 0; i < width / 2; i++) {
      uint8 byte = data[at + i];
      data[at + i] = data[at + width - 1 - i];
      data[at + width - 1 - i] = byte;
    }
}

}  // namespace

extern "C" status_t swap_data(type_code type, void* data, size_t length, swap_action action) {
  size_t unit = unit_of(type);
  if (unit == 0 || length % unit != 0) return B_BAD_VALUE;
  if (length > 0 && data == nullptr) return B_BAD_VALUE;
  switch (action) {
    case B_SWAP_HOST_TO_LENDIAN:
    case B_SWAP_LENDIAN_TO_HOST:
      return B_OK;  // the host is little-endian
    case B_SWAP_HOST_TO_BENDIAN:
    case B_SWAP_BENDIAN_TO_HOST:
    case B_SWAP_ALWAYS:
      reverse_each(static_cast<uint8*>(data), length, width_of(type));
      return B_OK;
  }
  return B_BAD_VALUE;
}

extern "C" bool is_type_swapped(type_code type) { return unit_of(type) != 0; }
