// Rendering a PostScript, EPS or PDF document into a bitmap stream through Ghostscript.
#ifndef ORVENT_RENDER_READ_EPS_H
#define ORVENT_RENDER_READ_EPS_H

#include <DataIO.h>
#include <Message.h>

// Renders the page the extension message asks for (the first without one), at its
// resolution, as a bitmap stream: the bounding box of an EPS document, the document's own
// page otherwise. Puts the document's page count into the message where it can be told.
// B_OK once the stream is written; otherwise a negative status, after a one-line message,
// and nothing written: B_BAD_VALUE for a request that makes no picture, B_BAD_INDEX for a
// page the document does not have, B_ILLEGAL_DATA for a document the interpreter cannot
// read (with its words), B_BUFFER_OVERFLOW for a picture over the size limit, B_TIMED_OUT
// for a document that ran past the time limit, B_ERROR when the interpreter cannot start or
// is lost, or the destination's status. Rewinds the source itself. Conversions from several
// threads take turns.
status_t ReadEPS(BPositionIO* source, BPositionIO* destination, BMessage* extension = nullptr);

// How many pages the document has: a PostScript document's "%%Pages:" comment (then
// `*fromComment` is set, where given: the comment may be wrong), else the pages it makes when
// it runs to its end; a PDF's own count (both of these take the interpreter); -1 where it
// cannot be told. Says nothing.
int32 count_document_pages(BPositionIO* source, bool* fromComment = nullptr);

#endif
