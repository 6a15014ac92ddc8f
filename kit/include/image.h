// Add-on images: shared objects loaded at run time.
#ifndef KIT_IMAGE_H
#define KIT_IMAGE_H

#include <SupportDefs.h>

typedef int32 image_id;

enum {
  B_SYMBOL_TYPE_DATA = 1,
  B_SYMBOL_TYPE_TEXT = 2,
  B_SYMBOL_TYPE_ANY = 5,
};

#ifdef __cplusplus
extern "C" {
#endif

// A positive id, or a negative status: B_ENTRY_NOT_FOUND when there is no such file,
// B_NOT_AN_EXECUTABLE when it cannot be loaded.
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
// B_BAD_IMAGE_ID for an unknown image; B_MISSING_SYMBOL when no symbol of that name and
// type is defined by it.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
// The loader's own words for the last failure of load_add_on on this thread, or "".
const char* add_on_error_text(void);

// The directory of the shared library (or add-on) whose loaded code or data holds `address`,
// with links resolved and no trailing slash ("/" itself excepted), so that a library finds
// the files installed beside it. B_ENTRY_NOT_FOUND when no loaded file holds the address,
// B_BUFFER_OVERFLOW when the path does not fit in `length` bytes with its NUL.
status_t find_image_directory(const void* address, char* path, int32 length);

#ifdef __cplusplus
}
#endif

#endif
