#include "gsdll/worker/colour_links.h"

#include <ghostscript/iapi.h>

namespace {

// A point filled in each space inside gsave/grestore, the page erased after, and any error
// swallowed (stopped), so that the interpreter's state is as its start left it but for the
// cached links. The colours are none in particular: a link serves every colour of its space.
constexpr char kDrawInGrayAndRgb[] =
    "{ gsave 0 setgray 0 0 1 1 rectfill 0.5 0.25 0.125 setrgbcolor 0 0 1 1 rectfill "
    "grestore erasepage } stopped pop";
constexpr char kDrawInCmyk[] =
    "{ gsave 0.5 0.25 0.125 0.0625 setcmykcolor 0 0 1 1 rectfill grestore erasepage } "
    "stopped pop";

void run(void* instance, const char* program) {
  int exitCode = 0;
  (void)gsapi_run_string(instance, program, 0, &exitCode);
}

}  // namespace

namespace gsdll_worker {

void build_colour_links(void* instance) { run(instance, kDrawInGrayAndRgb); }

void build_cmyk_link(void* instance) { run(instance, kDrawInCmyk); }

}  // namespace gsdll_worker
