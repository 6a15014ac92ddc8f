// What the add-on tells a host about a document's pages beyond their number, and what a host
// may ask about a page that may not be there (the fields are in formats/extension_fields.h).
#ifndef ORVENT_RENDER_PAGE_COUNT_H
#define ORVENT_RENDER_PAGE_COUNT_H

#include <Message.h>

#include "formats/extension_fields.h"

// Tells the host that the count it was told is only the comment's.
void tell_count_from_comment(BMessage* extension);

// Whether the host asked for a page that may not be there.
bool probing_for_page(const BMessage* extension);

#endif
