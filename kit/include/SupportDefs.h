// Basic types of the kit.
#ifndef KIT_SUPPORT_DEFS_H
#define KIT_SUPPORT_DEFS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef uint32 type_code;
typedef int64 bigtime_t;

#include <Errors.h>

// Marks a name that an add-on exports to its host.
#define _EXPORT __attribute__((visibility("default")))

#endif
