// A template's colour management made ahead: Ghostscript builds a colour link (a transform
// from a source profile to the device's, through lcms2) the first time a colour space is
// drawn in, and keeps it for the instance's life. A template builds those of DeviceGray and
// DeviceRGB once, so that its copies inherit them instead of each building them again.
#ifndef ORVENT_GSDLL_WORKER_COLOUR_LINKS_H
#define ORVENT_GSDLL_WORKER_COLOUR_LINKS_H

namespace gsdll_worker {

// Draws in DeviceGray and DeviceRGB on the started interpreter's page and erases it again.
// Its failure only leaves the links to be built as they are needed.
void build_colour_links(void* instance);

}  // namespace gsdll_worker

#endif
