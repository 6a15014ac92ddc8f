#include "conversion.h"

#include <TranslatorFormats.h>
#include <errno.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "eps_document.h"
#include "extension_message.h"
#include "output_file.h"
#include "picture_output.h"
#include "prepared_input.h"
#include "status_report.h"

namespace {

// The kinds of file the host reads by itself, as the refusal of an unknown kind names them.
constexpr char kHostReads[] = "PNG, PPM, PGM and PBM pictures and EPS with a DOS header";

void report_output_failure(const char* path, const OutputFile& output, status_t status) {
  if (output.Refusal() != nullptr)
    report_problem(path, output.Refusal());
  else
    report_status(path, status);
}

void report_unwritable_extension(const char* path) {
  std::string text = "translate does not write ." + extension_of(path) + " files; it writes " +
                     output_kinds_text(".", false, " and ") + " (or give -t)";
  report_problem(path, text.c_str());
}

// The add-on would copy a PDF document under the EPS name.
bool copies_pdf_as_eps(const OutputChoice& choice, const PreparedInput& input) {
  return asks_for_eps(choice) && input.Kind() == InputKind::kPdf;
}

// The add-on would copy PostScript that is no EPS file (a document of pages, without a
// bounding box) under a name that promises one, which no program that places EPS accepts;
// -t eps says that a copy is what is wanted.
bool copies_postscript_as_eps(const Options& options, const OutputChoice& choice,
                              PreparedInput* input) {
  return asks_for_eps(choice) && !options.typeGiven && input->Kind() == InputKind::kPostScript &&
         !is_eps_document(input->Stream());
}

// The resolution a picture written by the host tells: the one asked for; a picture file's
// own; for a rendered document the one it was rendered at, which the host knows unless the
// add-on chose it to fit --size. A bitmap stream tells none.
float written_resolution(const Options& options, const PreparedInput& input) {
  if (options.resolution > 0) return options.resolution;
  switch (input.Kind()) {
    case InputKind::kPng:
    case InputKind::kPpm: return input.PictureResolution();
    case InputKind::kBitmap: return 0;
    case InputKind::kAsIs:
    case InputKind::kPostScript:
    case InputKind::kPdf:
    case InputKind::kDosEps: break;
  }
  return options.width > 0 ? 0 : kDefaultResolution;
}

// What the add-on is asked for: its bitmap where the host encodes the picture.
uint32 add_on_type(const OutputChoice& choice) {
  return choice.encoding == Encoding::kAsAddOnWrites ? choice.type : (uint32)B_TRANSLATOR_BITMAP;
}

// One call of Translate with the page's extension message, asking for a page that may not be
// there where `probe` is set; `told` receives what the add-on told of the pages in it. The
// host has no earlier answer of Identify to hand on; Orvent reads its input afresh.
status_t translate_page(const TranslatorImage& image, const Options& options, PreparedInput* input,
                        uint32 outType, int32 page, BPositionIO* destination,
                        ToldPages* told = nullptr, bool probe = false) {
  BMessage extension;
  fill_extension(options, page, &extension);
  if (probe) ask_probe(&extension);
  tell_picture_resolution(options, input->PictureResolution(), &extension);
  translator_info info = {};
  status_t status = image.Translate(input->Stream(), &info, &extension, outType, destination);
  if (told != nullptr) *told = told_pages(extension);
  if (const ReadProblem* reading = input->PictureProblem(); reading != nullptr && status >= B_OK)
    return reading->status;
  return status;
}

// B_NO_TRANSLATOR with what would have been read: the host's own kinds and the add-on's.
void report_unread(const TranslatorImage& image, const char* inPath) {
  std::string text = describe_status(B_NO_TRANSLATOR) + "; translate reads " + kHostReads +
                     ", and " + image.Name() + " reads ";
  const translation_format* formats = image.InputFormats();
  for (int32 i = 0; formats != nullptr && formats[i].type != 0; i++)
    text += std::string(i == 0 ? "" : formats[i + 1].type == 0 ? " and " : ", ") + formats[i].name;
  report_problem(inPath, text.c_str());
}

// What failed with IN: the picture the host read, the kind of file, or the add-on's status.
void report_input_failure(const TranslatorImage& image, const char* inPath, status_t status,
                          const PreparedInput& input) {
  if (const ReadProblem* reading = input.PictureProblem(); reading != nullptr)
    return report_read_problem(inPath, reading->status, *reading);
  // Of a kind nothing here knows, rather than a kind that could not be made what was asked.
  if (status == B_NO_TRANSLATOR && input.Kind() == InputKind::kAsIs)
    return report_unread(image, inPath);
  report_status(inPath, status);
}

// A write that failed, such as on a full disk, is the reason whatever the add-on answered; a
// picture the host could not read on, the reason of a failed read.
void report_translate_failure(const TranslatorImage& image, const char* inPath,
                              const char* outPath, status_t status, const OutputFile& output,
                              const ReadProblem& encoding, const PreparedInput& input) {
  if (status_t written = output.WriteError(); written != B_OK)
    return report_status(outPath, written);
  if (encoding.status != B_OK) return report_read_problem(outPath, status, encoding);
  report_input_failure(image, inPath, status, input);
}

// What the add-on left in memory, into OUT: encoded as a picture, or as it is.
status_t write_captured(const BMallocIO& captured, Encoding encoding, float resolution,
                        OutputFile* output, ReadProblem* problem) {
  if (encoding != Encoding::kAsAddOnWrites)
    return encode_picture(encoding, captured, resolution, output->Stream(), problem);
  ssize_t written = output->Stream()->Write(captured.Buffer(), captured.BufferLength());
  return written < 0 ? (status_t)written : B_OK;
}

// The last step of every OUT: what failed is said, and OUT is put in place or left alone.
bool finish(const TranslatorImage& image, const char* inPath, const char* outPath,
            status_t status, OutputFile* output, const ReadProblem& encoding,
            const PreparedInput& input) {
  if (status < B_OK) {
    report_translate_failure(image, inPath, outPath, status, *output, encoding, input);
    output->Discard();
    return false;
  }
  if (status = output->Commit(); status != B_OK) {
    report_status(outPath, status);
    return false;
  }
  return true;
}

// One page into OUT, opened before the add-on runs so that an OUT that cannot be written
// costs no rendering. Where the host encodes the picture, the add-on's bitmap goes to memory
// first.
bool convert_page(const TranslatorImage& image, const Options& options, PreparedInput* input,
                  const OutputChoice& choice, const char* inPath, const char* outPath) {
  OutputFile output;
  if (status_t status = output.Open(outPath, input->Descriptor()); status != B_OK) {
    report_output_failure(outPath, output, status);
    return false;
  }
  ReadProblem encoding;
  status_t status;
  if (choice.encoding == Encoding::kAsAddOnWrites) {
    status = translate_page(image, options, input, choice.type, options.page, output.Stream());
  } else {
    BMallocIO captured;
    status = translate_page(image, options, input, B_TRANSLATOR_BITMAP, options.page, &captured);
    if (status >= B_OK)
      status = write_captured(captured, choice.encoding, written_resolution(options, *input),
                              &output, &encoding);
  }
  return finish(image, inPath, outPath, status, &output, encoding, *input);
}

// A page already in memory, into its own OUT.
bool write_page(const TranslatorImage& image, const Options& options, const BMallocIO& captured,
                const OutputChoice& choice, PreparedInput* input, const char* inPath,
                const std::string& outPath) {
  OutputFile output;
  if (status_t status = output.Open(outPath.c_str(), input->Descriptor()); status != B_OK) {
    report_output_failure(outPath.c_str(), output, status);
    return false;
  }
  ReadProblem encoding;
  status_t status = write_captured(captured, choice.encoding, written_resolution(options, *input),
                                   &output, &encoding);
  return finish(image, inPath, outPath.c_str(), status, &output, encoding, *input);
}

// The count as Identify tells it, none when it tells none: it runs a PostScript document
// without a page count to its end, which the conversion of one page stops short of.
ToldPages identified_pages(const TranslatorImage& image, const Options& options,
                           PreparedInput* input) {
  BMessage extension;
  fill_extension(options, 1, &extension);
  translator_info info = {};
  if (image.Identify(input->Stream(), nullptr, &extension, &info, 0) != B_OK) return {};
  return told_pages(extension);
}

// The pages once all are written are named after their number: where it has more digits, or
// fewer, than the count the names were first made from, the files take their final names.
bool name_pages_after(const std::vector<std::string>& written, const std::string& outPath,
                      int32 pages) {
  for (int32 page = 1; page <= (int32)written.size(); page++) {
    std::string final = page_path(outPath, page, pages);
    if (final == written[page - 1]) continue;
    if (rename(written[page - 1].c_str(), final.c_str()) != 0) {
      report_status(written[page - 1].c_str(), status_from_errno(errno));
      return false;
    }
  }
  return true;
}

// Page 1 first, which tells the page count (or Identify does, when page 1 did not); then the
// others. A count only a document's comment gives may be wrong either way: the pages after
// the first are then asked for as ones that may not be there, until the add-on finds none.
// A document whose count
// nothing tells counts as one page. Each file is named after the count known when it is
// written, and all take the names of the final count at the end.
ConversionResult convert_all_pages(const TranslatorImage& image, const Options& options,
                                   PreparedInput* input, const OutputChoice& choice,
                                   const char* inPath, const char* outPath) {
  ConversionResult result;
  ToldPages pages{1, false};
  std::vector<std::string> written;
  for (int32 page = 1; pages.fromComment || page <= pages.count; page++) {
    BMallocIO captured;
    ToldPages told;
    bool probe = page > 1 && pages.fromComment;
    status_t status = translate_page(image, options, input, add_on_type(choice), page, &captured,
                                     &told, probe);
    if (probe && status == B_BAD_INDEX) break;
    if (status < B_OK) {
      report_input_failure(image, inPath, status, *input);
      name_pages_after(written, outPath, result.pages);
      return result;
    }
    if (page == 1 && told.count <= 0 && !told.fromComment)
      told = identified_pages(image, options, input);
    if (page == 1 && (told.count > 0 || told.fromComment)) pages = told;
    std::string path = page_path(outPath, page, std::max(pages.count, page));
    if (!write_page(image, options, captured, choice, input, inPath, path)) {
      name_pages_after(written, outPath, result.pages);
      return result;
    }
    written.push_back(path);
    result.pages = page;
  }
  result.succeeded = name_pages_after(written, outPath, result.pages);
  return result;
}

}  // namespace

std::string page_path(const std::string& outPath, int32 page, int32 count) {
  std::string extension = extension_of(outPath);
  std::string stem = outPath.substr(0, outPath.size() - (extension.empty() ? 0 : extension.size() + 1));
  int digits = snprintf(nullptr, 0, "%d", (int)count);
  char number[16];
  snprintf(number, sizeof(number), "-%0*d", digits, (int)page);
  return stem + number + (extension.empty() ? "" : "." + extension);
}

ConversionResult convert_file(const TranslatorImage& image, const Options& options,
                              const char* inPath, const char* outPath) {
  OutputChoice choice;
  if (!choose_output(options, outPath, &choice)) {
    report_unwritable_extension(outPath);
    return {};
  }
  PreparedInput input;
  ReadProblem problem;
  if (status_t status = input.Open(inPath, &problem); status != B_OK) {
    report_read_problem(inPath, status, problem);
    return {};
  }
  if (copies_pdf_as_eps(choice, input)) {
    report_problem(inPath, "is a PDF document, and a PDF is not EPS; EPS is made from pictures "
                           "and PostScript");
    return {};
  }
  if (copies_postscript_as_eps(options, choice, &input)) {
    report_problem(inPath, "is PostScript but no EPS file (its first line says no EPSF, or it "
                           "has no %%BoundingBox), so it is not copied under an EPS name; give "
                           "-t eps to copy it all the same");
    return {};
  }
  if (options.allPages) return convert_all_pages(image, options, &input, choice, inPath, outPath);
  if (!convert_page(image, options, &input, choice, inPath, outPath)) return {};
  return {true, 1};
}
