// Status codes. Every failure is a negative 32-bit value; B_OK is 0.
#ifndef KIT_ERRORS_H
#define KIT_ERRORS_H

#include <stddef.h>
#include <stdint.h>

#define B_GENERAL_ERROR_BASE ((int32_t)0x80000000)
#define B_OS_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x1000)
#define B_APP_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x2000)
#define B_INTERFACE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x3000)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4800)
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)
#define B_POSIX_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x7000)

enum {
  B_OK = 0,
  B_ERROR = -1,

  B_NO_MEMORY = B_GENERAL_ERROR_BASE,
  B_IO_ERROR,
  B_PERMISSION_DENIED,
  B_BAD_INDEX,
  B_BAD_TYPE,
  B_BAD_VALUE,
  B_MISMATCHED_VALUES,
  B_NAME_NOT_FOUND,
  B_NAME_IN_USE,
  B_TIMED_OUT,
  B_INTERRUPTED,
  B_WOULD_BLOCK,
  B_CANCELED,
  B_NO_INIT,
  B_BUSY,
  B_NOT_ALLOWED,
  B_BAD_DATA,
  B_UNSUPPORTED,

  B_BAD_THREAD_ID = B_OS_ERROR_BASE,
  B_BAD_IMAGE_ID,
  B_NOT_AN_EXECUTABLE,
  B_MISSING_SYMBOL,

  B_BAD_HANDLER = B_APP_ERROR_BASE,
  B_BAD_PORT,
  B_DUPLICATE_REPLY,

  B_NO_DISPLAY = B_INTERFACE_ERROR_BASE,

  B_NO_TRANSLATOR = B_TRANSLATION_ERROR_BASE,
  B_ILLEGAL_DATA,

  B_FILE_ERROR = B_STORAGE_ERROR_BASE,
  B_FILE_EXISTS,
  B_ENTRY_NOT_FOUND,
  B_NAME_TOO_LONG,
  B_NOT_A_DIRECTORY,
  B_DIRECTORY_NOT_EMPTY,
  B_DEVICE_FULL,
  B_READ_ONLY_DEVICE,
  B_IS_A_DIRECTORY,
  B_NO_MORE_FDS,
  B_LINK_LIMIT,
  B_FILE_TOO_LARGE,
  B_BUFFER_OVERFLOW,
};

#ifdef __cplusplus
extern "C" {
#endif

// A status the kit names: its value, its constant's name and what it means in words.
typedef struct status_description {
  int32_t status;
  const char* name;  // "B_ENTRY_NOT_FOUND"
  const char* text;  // "No such file or directory"
} status_description;

// The status that stands for a POSIX errno value.
int32_t status_from_errno(int error);
// The constant's name ("B_NO_TRANSLATOR"), or NULL for a value without one.
const char* status_name(int32_t status);
// What the status means, in words, or NULL for a value without a name.
const char* status_text(int32_t status);
// Every status the kit names, B_OK first; *count receives how many there are.
const status_description* status_descriptions(size_t* count);

#ifdef __cplusplus
}
#endif

#endif
