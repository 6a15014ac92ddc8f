/*
 * Builds the message that goes with one call of the add-on and reads back what the add-on put in
 * it. Requests go in as fields before the call, and the page counts are taken from the same
 * message after it. A page, size, resolution or EPS level that is not positive adds no field.
 */
#include "extension_message.h"

#include "formats/extension_fields.h"
#include "gsdll/limits.h"

void ask_page(int32 page, BMessage* extension) {
  if (page > 0) extension->AddInt32(kDocumentIndexField, page);
}

void fill_extension(const Options& options, int32 page, BMessage* extension) {
  ask_page(page, extension);
  // A BRect includes its right and bottom edges, so 640 by 480 goes in as (0, 0, 639, 479). Only
  // the width is tested: the height has to be set with it.
  if (options.width > 0)
    extension->AddRect(kBitmapRectField, BRect(0, 0, (float)options.width - 1, (float)options.height - 1));
  if (options.resolution > 0) extension->AddFloat(kResolutionField, options.resolution);
  if (options.epsLevel > 0) extension->AddInt32(kEpsLevelField, options.epsLevel);
}

void tell_picture_resolution(const Options& options, float resolution, BMessage* extension) {
  // The reverse of fill_extension's test, so the two never both add a resolution to one message.
  if (options.resolution <= 0 && gsdll::usable_resolution(resolution))
    extension->AddFloat(kResolutionField, resolution);
}

void ask_points(BMessage* extension) { extension->AddFloat(kResolutionField, kDefaultResolution); }

void ask_probe(BMessage* extension) { extension->AddBool(kDocumentProbeField, true); }

ToldPages told_pages(const BMessage& extension) {
  ToldPages told;
  told.count = told_page_count(extension);
  bool fromComment = false;
  told.fromComment =
      extension.FindBool(kDocumentCountFromCommentField, &fromComment) == B_OK && fromComment;
  return told;
}

int32 told_page_count(const BMessage& extension) {
  int32 count = 0;
  // A count below 1 reads as none told, so callers need to test only for 0.
  if (extension.FindInt32(kDocumentCountField, &count) != B_OK || count < 1) return 0;
  return count;
}
