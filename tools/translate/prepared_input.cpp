/*
 * Tells the input's kind from its first bytes and chooses the stream the add-on reads: the file
 * itself, one section of it, or rows decoded on demand. Open comes first; it points fStream at the
 * file, and Decode redirects it only once a section or decoder is ready. Those wrappers read
 * through fFile, which therefore has to stay open as long as they are in use.
 */
#include "prepared_input.h"

#include <string.h>

#include "io/dos_eps_header.h"
#include "io/png_reader.h"
#include "io/ppm_reader.h"

namespace {

// How the add-on tells a PDF document from PostScript.
constexpr char kPdfMagic[] = "%PDF";
constexpr char kBitmapMagic[] = "bits";  // B_TRANSLATOR_BITMAP, big-endian
constexpr char kPostScriptMagic[] = "%!";

}  // namespace

InputKind input_kind_of(const uint8* head, size_t size) {
  if (is_png_signature(head, size)) return InputKind::kPng;
  if (is_ppm_signature(head, size)) return InputKind::kPpm;
  if (is_dos_eps_magic(head, size)) return InputKind::kDosEps;
  // sizeof counts the closing NUL, hence the minus 1: four bytes are compared here. The size test
  // comes first, so a shorter head is never read past its end.
  if (size >= sizeof(kPdfMagic) - 1 && memcmp(head, kPdfMagic, sizeof(kPdfMagic) - 1) == 0)
    return InputKind::kPdf;
  if (size >= sizeof(kBitmapMagic) - 1 && memcmp(head, kBitmapMagic, sizeof(kBitmapMagic) - 1) == 0)
    return InputKind::kBitmap;
  if (size >= sizeof(kPostScriptMagic) - 1 &&
      memcmp(head, kPostScriptMagic, sizeof(kPostScriptMagic) - 1) == 0)
    return InputKind::kPostScript;
  return InputKind::kAsIs;
}

bool is_document(InputKind kind) {
  return kind == InputKind::kPostScript || kind == InputKind::kPdf || kind == InputKind::kDosEps;
}

status_t PreparedInput::Open(const char* path, ReadProblem* problem) {
  if (status_t status = fFile.Open(path, problem); status != B_OK) return status;
  fStream = fFile.Stream();
  uint8 head[kKindSignatureBytes];
  ssize_t got = fFile.Stream()->ReadAt(0, head, sizeof(head));
  // A failed or empty read counts as zero bytes, which keeps the unfilled part of head out of the
  // comparisons.
  fKind = input_kind_of(head, got > 0 ? (size_t)got : 0);
  return Decode(problem);
}

status_t PreparedInput::Decode(ReadProblem* problem) {
  std::unique_ptr<PictureRows> rows;
  switch (fKind) {
    case InputKind::kAsIs:
    case InputKind::kPostScript:
    case InputKind::kBitmap:
    case InputKind::kPdf: return B_OK;
    case InputKind::kPng: rows = png_rows(fFile.Stream()); break;
    case InputKind::kPpm: rows = ppm_rows(fFile.Stream()); break;
    case InputKind::kDosEps: {
      FileSection section;
      if (status_t status = read_dos_eps_header(fFile.Stream(), &section, problem); status != B_OK)
        return status;
      fSection = std::make_unique<SectionStream>(fFile.Stream(), section);
      fStream = fSection.get();
      return B_OK;
    }
  }
  // Only PNG and PPM get this far, so rows is set; every other kind has returned from the switch.
  if (status_t status = rows->Open(problem); status != B_OK) return status;
  fDecoded = std::make_unique<DecodedStream>(std::move(rows));
  if (status_t status = fDecoded->InitCheck(problem); status != B_OK) return status;
  fStream = fDecoded.get();
  return B_OK;
}

float PreparedInput::PictureResolution() const {
  return fDecoded ? fDecoded->Rows().Resolution() : 0;
}

// Rows are decoded while the add-on reads, so this is worth asking only after it has finished. The
// result points into fDecoded and must not outlive this object.
const ReadProblem* PreparedInput::PictureProblem() const {
  return fDecoded && fDecoded->Problem().status != B_OK ? &fDecoded->Problem() : nullptr;
}
