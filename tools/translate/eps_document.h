// Whether a PostScript document is EPS: its first line says "%!PS-Adobe-N.N EPSF-N.N" and its
// header comments give a %%BoundingBox, as epstool and the programs that place EPS ask.
#ifndef ORVENT_TOOLS_TRANSLATE_EPS_DOCUMENT_H
#define ORVENT_TOOLS_TRANSLATE_EPS_DOCUMENT_H

#include <DataIO.h>

bool is_eps_document(BPositionIO* document);

#endif
