#include "gsdll/worker/colour_links.h"

#include <ghostscript/iapi.h>

namespace {

// A point filled in DeviceGray and DeviceRGB inside gsave/grestore, the page erased after, and
// any error swallowed (stopped), so that the template's state is as its start left it but for
// the cached links. The colours are none in particular: a link serves every colour of its
// space. DeviceCMYK's link is left to the copies that draw in it: built through the CMYK
// profile's table it takes about 90 ms, longer than most documents take, and a template's
// start is the part of a batch that no worker can share.
constexpr char kDrawInEachSpace[] =
    "{ gsave 0 setgray 0 0 1 1 rectfill 0.5 0.25 0.125 setrgbcolor 0 0 1 1 rectfill "
    "grestore erasepage } stopped pop";

}  // namespace

namespace gsdll_worker {

void build_colour_links(void* instance) {
  int exitCode = 0;
  (void)gsapi_run_string(instance, kDrawInEachSpace, 0, &exitCode);
}

}  // namespace gsdll_worker
