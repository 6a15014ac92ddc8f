// The extension message of one call of the add-on: what the options ask of it.
#ifndef ORVENT_TOOLS_TRANSLATE_EXTENSION_MESSAGE_H
#define ORVENT_TOOLS_TRANSLATE_EXTENSION_MESSAGE_H

#include <Message.h>

#include "formats/extension_fields.h"
#include "options.h"

// The page; 0 asks for none, which the add-on takes as page 1.
void ask_page(int32 page, BMessage* extension);
// The page, and the size to fit and the resolution where the options give them.
void fill_extension(const Options& options, int32 page, BMessage* extension);

// A picture's own resolution, where the options give none and the add-on takes it: a file's
// resolution below 2 or above 100000 dots per inch (a pHYs of a few pixels a metre) is no
// picture's, and the picture goes on a pixel a point rather than being refused.
void tell_picture_resolution(const Options& options, float resolution, BMessage* extension);

// The resolution at which a page's pixels are its points.
void ask_points(BMessage* extension);

// Asks for a page that may lie past the document's last, of which nothing is to be said.
void ask_probe(BMessage* extension);

// The page count the add-on put in the message after a call, or 0 where it did not.
int32 told_page_count(const BMessage& extension);

// What the add-on told of the document's pages: how many, and whether only the document's
// comment says so (then a count of 0 is told too).
struct ToldPages {
  int32 count = 0;  // 0: none told
  bool fromComment = false;
};
ToldPages told_pages(const BMessage& extension);

#endif
