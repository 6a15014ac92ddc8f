// What the add-on tells a host about a document's pages beyond their number, and what a host
// may ask about a page that may not be there: the fields of the extension message, named as
// the kit names its extension fields.
#ifndef ORVENT_RENDER_PAGE_COUNT_H
#define ORVENT_RENDER_PAGE_COUNT_H

#include <Message.h>

// bool, told back beside /documentCount: only the document's %%Pages comment says so, which
// may be wrong; the pages after the last it counts may be asked for all the same.
constexpr char kDocumentCountFromCommentField[] = "/documentCountFromComment";
// bool, asked: the page may lie past the document's last; when it does, the conversion fails
// with B_BAD_INDEX and says nothing.
constexpr char kDocumentProbeField[] = "/documentProbe";

// Tells the host that the count it was told is only the comment's.
void tell_count_from_comment(BMessage* extension);

// Whether the host asked for a page that may not be there.
bool probing_for_page(const BMessage* extension);

#endif
