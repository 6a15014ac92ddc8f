// Byte-order conversion. The host is little-endian.
#ifndef KIT_BYTE_ORDER_H
#define KIT_BYTE_ORDER_H

#include <SupportDefs.h>
#include <TypeConstants.h>

typedef enum {
  B_SWAP_HOST_TO_LENDIAN,
  B_SWAP_HOST_TO_BENDIAN,
  B_SWAP_LENDIAN_TO_HOST,
  B_SWAP_BENDIAN_TO_HOST,
  B_SWAP_ALWAYS,
} swap_action;

#ifdef __cplusplus
extern "C" {
#endif

// Converts `length` bytes of values of `type` in place. B_BAD_VALUE for a type it
// does not know or a length that is not a whole number of values.
status_t swap_data(type_code type, void* data, size_t length, swap_action action);
bool is_type_swapped(type_code type);

#ifdef __cplusplus
}
#endif

static inline uint16 __swap_int16(uint16 value) { return __builtin_bswap16(value); }
static inline uint32 __swap_int32(uint32 value) { return __builtin_bswap32(value); }
static inline uint64 __swap_int64(uint64 value) { return __builtin_bswap64(value); }

#define B_HOST_IS_LENDIAN 1
#define B_HOST_IS_BENDIAN 0
#define B_HOST_TO_BENDIAN_INT32(v) __swap_int32(v)
#define B_BENDIAN_TO_HOST_INT32(v) __swap_int32(v)
#define B_HOST_TO_LENDIAN_INT32(v) (uint32)(v)
#define B_LENDIAN_TO_HOST_INT32(v) (uint32)(v)

#endif
