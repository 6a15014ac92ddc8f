// Writing a bitmap stream as an EPS file, in the form the extension message or the settings
// ask for: EPSF-2.0 with ASCIIHex RGB (the default), or a compact EPSF-3.0 form of Level 2 or 3.
#ifndef ORVENT_EXPORT_WRITE_EPS_H
#define ORVENT_EXPORT_WRITE_EPS_H

#include <DataIO.h>
#include <Message.h>

// The message may name the form (eps/languageLevel; absent, the settings' eps_level) and the
// picture's resolution (bits/resolution, dots per inch): the bounding box is then in points,
// a pixel 72 / dpi of them, and without one a pixel is a point.
// B_OK after writing the whole EPS file. B_BAD_VALUE for a message that asks for no form or no
// size (nothing is written then); B_ERROR when the header cannot be used (nothing is written
// then) or the pixels end early; a failed read or write ends the writing with the stream's own
// status, a short write with B_ERROR. Rewinds the source, and reads it twice for a compact form.
status_t WriteEPS(BPositionIO* source, BPositionIO* destination,
                  const BMessage* ioExtension = nullptr);

#endif
