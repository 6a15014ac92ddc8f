#include "translator/entry_points.h"

#include <stdio.h>
#include <string.h>

#include "export/write_eps.h"
#include "formats/identity.h"
#include "formats/recognition.h"
#include "formats/stream_write.h"
#include "render/gs_binding.h"
#include "render/page_count.h"
#include "render/read_eps.h"
#include "render/render_request.h"

namespace {

constexpr size_t kCopyBlock = 4096;

bool accepted_type(uint32 outType) {
  return outType == 0 || outType == EPS_FORMAT || outType == B_TRANSLATOR_BITMAP;
}

bool ghostscript_available() { return libgs_image > 0 || init_lib() != -1; }

// The interpreter's sandbox, where the host asks and the library can tell.
void tell_sandbox(BMessage* extension) {
  bool asked = false;
  uint32_t applied = 0, refused = 0;
  if (extension->FindBool(kInterpreterSandboxField, &asked) != B_OK || !asked) return;
  if (s_gsdll_sandbox(&applied, &refused) != 0) return;
  extension->AddInt32(kSandboxLayersField, (int32)applied);
  extension->AddInt32(kSandboxRefusedField, (int32)refused);
}

void fill_info(translator_info* info, input_kind kind) {
  const FormatRow& row = kFormatRows[kind == INPUT_POSTSCRIPT ? FORMAT_POSTSCRIPT : FORMAT_BITMAP];
  info->type = row.type;
  info->group = row.group;
  info->quality = row.quality;
  info->capability = row.capability;
  // With their NUL; the rest of each array is left as the host gave it.
  memcpy(info->name, row.identifiedName, strlen(row.identifiedName) + 1);
  memcpy(info->MIME, row.mime, strlen(row.mime) + 1);
}

// The four recognised bytes, then the rest of the source as it comes. The first write or read
// that fails ends the copy with its status: a cut-off copy must not pass for the whole.
status_t pass_through_copy(const uint8 first[4], BPositionIO* source, BPositionIO* destination) {
  uint8 block[kCopyBlock];
  status_t status = write_exactly(destination, first, 4);
  while (status == B_OK) {
    ssize_t n = source->Read(block, sizeof(block));
    if (n <= 0) return n < 0 ? (status_t)n : B_OK;
    status = write_exactly(destination, block, (size_t)n);
  }
  return status;
}

}  // namespace

extern "C" {

status_t Identify(BPositionIO* inSource, const translation_format*, BMessage* ioExtension,
                  translator_info* outInfo, uint32 outType) {
  uint8 first[4];
  input_kind kind = recognise_input(inSource, first);
  if (kind == INPUT_UNKNOWN || !accepted_type(outType)) return B_NO_TRANSLATOR;
  if (kind == INPUT_POSTSCRIPT && !ghostscript_available()) return B_NO_TRANSLATOR;
  fill_info(outInfo, kind);
  // Counting a PDF's pages takes the interpreter, so only a host that asks pays for it.
  if (kind == INPUT_POSTSCRIPT && ioExtension != nullptr) {
    tell_sandbox(ioExtension);
    bool fromComment = false;
    tell_page_count(ioExtension, count_document_pages(inSource, &fromComment));
    if (fromComment) tell_count_from_comment(ioExtension);
  }
  return B_OK;
}

status_t Translate(BPositionIO* inSource, const translator_info*, BMessage* ioExtension, uint32 outType,
                   BPositionIO* outDestination) {
  uint8 first[4];
  input_kind kind = recognise_input(inSource, first);
  if (kind == INPUT_UNKNOWN || !accepted_type(outType)) return B_NO_TRANSLATOR;
  if (kind == INPUT_POSTSCRIPT) {
    if (outType == EPS_FORMAT) return pass_through_copy(first, inSource, outDestination);
    if (!ghostscript_available()) {
      printf("EPS detected but libgs unavailable\n");
      return B_NO_TRANSLATOR;
    }
    return ReadEPS(inSource, outDestination, ioExtension);
  }
  if (status_t status = check_picture_page(ioExtension); status != B_OK) return status;
  if (outType == EPS_FORMAT) return WriteEPS(inSource, outDestination, ioExtension);
  return pass_through_copy(first, inSource, outDestination);
}
}
