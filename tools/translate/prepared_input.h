// IN as the add-on is given it: the file itself, or, for the kinds the host reads by itself,
// a PNG or netpbm picture as a bitmap stream made a row at a time while the add-on reads it,
// and an EPS file with a DOS header as its PostScript section alone. A PDF document goes to
// the add-on as it is, but is told apart, since it cannot stand for EPS.
#ifndef ORVENT_TOOLS_TRANSLATE_PREPARED_INPUT_H
#define ORVENT_TOOLS_TRANSLATE_PREPARED_INPUT_H

#include <memory>

#include "input_file.h"
#include "io/decoded_stream.h"
#include "io/read_problem.h"
#include "io/section_stream.h"

// kAsIs: none the host or the add-on knows by its first bytes; kPostScript and kBitmap (a
// bitmap stream, which tells no resolution) go to the add-on as they are.
// kPpm: any netpbm picture (PPM, PGM, PBM).
enum class InputKind { kAsIs, kPostScript, kBitmap, kPdf, kPng, kPpm, kDosEps };

// Enough of IN's first bytes to tell its kind by.
constexpr size_t kKindSignatureBytes = 8;
// The kind that IN's first `size` bytes (up to kKindSignatureBytes) tell.
InputKind input_kind_of(const uint8* head, size_t size);
// A document the add-on renders through its interpreter: PostScript (with a DOS header too)
// or PDF.
bool is_document(InputKind kind);

class PreparedInput {
 public:
  // A negative status when IN cannot be opened, or when it is of a kind the host reads and
  // cannot be read; problem then says why, unless the system's status says it all.
  status_t Open(const char* path, ReadProblem* problem);
  BPositionIO* Stream() { return fStream; }
  int Descriptor() const { return fFile.Descriptor(); }
  InputKind Kind() const { return fKind; }
  // A picture's resolution in dots per inch, where its file tells one (a PNG's pHYs); else 0.
  float PictureResolution() const;
  // What was wrong with the picture, where reading it met a fault while the add-on read it:
  // then nothing the add-on made of it may stand.
  const ReadProblem* PictureProblem() const;

 private:
  status_t Decode(ReadProblem* problem);

  InputFile fFile;
  InputKind fKind = InputKind::kAsIs;
  BPositionIO* fStream = nullptr;
  std::unique_ptr<DecodedStream> fDecoded;
  std::unique_ptr<SectionStream> fSection;
};

#endif
