// The PostScript that sets a conversion's page before its document runs: the page the add-on
// gives (a bounding box) and the resolution, as `gs -r` and -dDEVICEWIDTHPOINTS would have
// them; or, for a picture fitted into a rectangle, procedures of the page device that give
// each page the document sets the resolution that fits it, before anything is drawn on it.
#ifndef ORVENT_GSDLL_WORKER_PAGE_SETUP_H
#define ORVENT_GSDLL_WORKER_PAGE_SETUP_H

#include <string>

#include "gsdll/protocol.h"

namespace gsdll_worker {

// One point is one pixel at this resolution, which the device has from its start.
constexpr float kStartResolution = 72;

// The lines to run before the document; "" when the interpreter's start already has it all.
std::string page_setup(const gsdll::BeginCommand& command);

}  // namespace gsdll_worker

#endif
