/*
 * Sets and reads boolean fields of the extension message; a null message takes nothing, and a
 * missing or false probe field means no probing.
 */
#include "render/page_count.h"

void tell_count_from_comment(BMessage* extension) {
  if (extension != nullptr) extension->AddBool(kDocumentCountFromCommentField, true);
}

bool probing_for_page(const BMessage* extension) {
  bool probe = false;
  return extension != nullptr && extension->FindBool(kDocumentProbeField, &probe) == B_OK && probe;
}
