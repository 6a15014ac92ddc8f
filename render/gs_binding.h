// Loading the Ghostscript library at run time, and thin wrappers over its entry points.
#ifndef ORVENT_RENDER_GS_BINDING_H
#define ORVENT_RENDER_GS_BINDING_H

#include <atomic>

#include <image.h>

#include "gsdll/gsdll.h"

// 0: no load tried yet; above 0: loaded; below 0: the load failed, for good. Callers read it
// without a lock, so it is atomic; it turns positive only after the entry points are set.
extern std::atomic<image_id> libgs_image;

// 0 once the library is loaded, by this call or an earlier one; -1 when it is not available.
int init_lib();

// Each wrapper calls its entry point; one that the library lacks answers -1 instead
// (s_gsdll_execute_file, beyond the old interface, GSDLL_OUT_OF_ORDER).
extern "C" {
int s_gsdll_revision(const char** product, const char** copyright, long* revision,
                     long* revisiondate);
int s_gsdll_init(GSDLL_CALLBACK callback, void* hwnd, int argc, char* argv[]);
int s_gsdll_execute_begin(void);
int s_gsdll_execute_cont(const char* str, int len);
int s_gsdll_execute_file(int fd);
// The layers of the interpreter's sandbox (gsdll/sandbox_layers.h); -1 where the library
// cannot tell.
int s_gsdll_sandbox(uint32_t* applied, uint32_t* refused);
int s_gsdll_execute_end(void);
int s_gsdll_exit(void);
int s_gsdll_lock_device(char* device, int flag);
int s_gsdll_draw(char* device, BView* view, BRect dest, BRect src);
}

#endif
