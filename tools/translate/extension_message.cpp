#include "extension_message.h"

#include "extension_fields.h"

namespace {

constexpr float kPointsPerInch = 72;

}  // namespace

void ask_page(int32 page, BMessage* extension) {
  if (page > 0) extension->AddInt32(kDocumentIndexField, page);
}

void fill_extension(const Options& options, int32 page, BMessage* extension) {
  ask_page(page, extension);
  if (options.width > 0)
    extension->AddRect(kBitsRectField, BRect(0, 0, (float)options.width - 1, (float)options.height - 1));
  if (options.resolution > 0) extension->AddFloat(kBitsResolutionField, options.resolution);
}

void ask_points(BMessage* extension) { extension->AddFloat(kBitsResolutionField, kPointsPerInch); }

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
  if (extension.FindInt32(kDocumentCountField, &count) != B_OK || count < 1) return 0;
  return count;
}
