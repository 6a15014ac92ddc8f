// What a PostScript document's header comments say about it: its bounding box, in whole points
// and, where it gives one, in fractions (%%HiResBoundingBox), and its number of pages, from
// its first lines up to "%%EndComments".
#ifndef ORVENT_RENDER_DOCUMENT_HEADER_H
#define ORVENT_RENDER_DOCUMENT_HEADER_H

#include <SupportDefs.h>

#include "render/conversion_state.h"

struct BoundingBox {
  double llx = 0, lly = 0, urx = 0, ury = 0;  // in points, as the comment gives them
};

struct DocumentHeader {
  bool hasBox = false;  // a "%%BoundingBox:" line with four numbers
  BoundingBox box;
  bool hasHiResBox = false;  // a "%%HiResBoundingBox:" line with four numbers
  BoundingBox hiResBox;
  int32 pages = -1;  // "%%Pages: N"; -1 where none, or "(atend)", is given
};

// Scans state->g_in from where it stands; the first box line of each kind with four numbers
// counts, and the whole-point one sets state->g_by and g_ty to its lower and upper y. The source is left where the scan
// stopped.
DocumentHeader scan_document_header(ConversionState* state);

#endif
