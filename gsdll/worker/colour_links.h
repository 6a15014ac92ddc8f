// A template's colour management made ahead: Ghostscript builds a colour link (a transform
// from a source profile to the device's, through lcms2) the first time a colour space is
// drawn in, and keeps it for the instance's life. A template builds those of DeviceGray and
// DeviceRGB as it starts, so that its copies inherit them instead of each building them
// again. DeviceCMYK's, built through the CMYK profile's table, takes about 90 ms, longer than
// most documents take: the template's start, which every batch waits for, leaves it to the
// primed template (`template_server.h`), which builds it beside the template's first copies.
#ifndef ORVENT_GSDLL_WORKER_COLOUR_LINKS_H
#define ORVENT_GSDLL_WORKER_COLOUR_LINKS_H

namespace gsdll_worker {

// Each draws in its spaces on the started interpreter's page and erases it again. A failure
// only leaves the links to be built as they are needed.
void build_colour_links(void* instance);  // DeviceGray and DeviceRGB
void build_cmyk_link(void* instance);

}  // namespace gsdll_worker

#endif
