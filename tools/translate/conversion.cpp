#include "conversion.h"

#include <TranslatorFormats.h>
#include <stdio.h>

#include "extension_message.h"
#include "output_file.h"
#include "picture_output.h"
#include "prepared_input.h"
#include "status_report.h"
#include "type_codes.h"

namespace {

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
  return choice.type == kEpsType && choice.encoding == Encoding::kAsAddOnWrites &&
         input.Kind() == InputKind::kPdf;
}

// What the add-on is asked for: its bitmap where the host encodes the picture.
uint32 add_on_type(const OutputChoice& choice) {
  return choice.encoding == Encoding::kAsAddOnWrites ? choice.type : (uint32)B_TRANSLATOR_BITMAP;
}

// One call of Translate with the page's extension message; `count` receives the page count
// the add-on told in it, or 0. The host has no earlier answer of Identify to hand on; Orvent
// reads its input afresh.
status_t translate_page(const TranslatorImage& image, const Options& options, PreparedInput* input,
                        uint32 outType, int32 page, BPositionIO* destination, int32* count) {
  BMessage extension;
  fill_extension(options, page, &extension);
  translator_info info = {};
  status_t status = image.Translate(input->Stream(), &info, &extension, outType, destination);
  if (count != nullptr) *count = told_page_count(extension);
  return status;
}

// A write that failed, such as on a full disk, is the reason whatever the add-on answered.
void report_translate_failure(const char* inPath, const char* outPath, status_t status,
                              const OutputFile& output, const ReadProblem& encoding) {
  if (status_t written = output.WriteError(); written != B_OK)
    return report_status(outPath, written);
  if (encoding.status != B_OK) return report_read_problem(outPath, status, encoding);
  report_status(inPath, status);
}

// What the add-on left in memory, into OUT: encoded as a picture, or as it is.
status_t write_captured(const BMallocIO& captured, Encoding encoding, OutputFile* output,
                        ReadProblem* problem) {
  if (encoding != Encoding::kAsAddOnWrites)
    return encode_picture(encoding, captured, output->Stream(), problem);
  ssize_t written = output->Stream()->Write(captured.Buffer(), captured.BufferLength());
  return written < 0 ? (status_t)written : B_OK;
}

// The last step of every OUT: what failed is said, and OUT is put in place or left alone.
bool finish(const char* inPath, const char* outPath, status_t status, OutputFile* output,
            const ReadProblem& encoding) {
  if (status < B_OK) {
    report_translate_failure(inPath, outPath, status, *output, encoding);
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
    status = translate_page(image, options, input, choice.type, options.page, output.Stream(),
                            nullptr);
  } else {
    BMallocIO captured;
    status = translate_page(image, options, input, B_TRANSLATOR_BITMAP, options.page, &captured,
                            nullptr);
    if (status >= B_OK) status = write_captured(captured, choice.encoding, &output, &encoding);
  }
  return finish(inPath, outPath, status, &output, encoding);
}

// A page already in memory, into its own OUT.
bool write_page(const BMallocIO& captured, const OutputChoice& choice, PreparedInput* input,
                const char* inPath, const std::string& outPath) {
  OutputFile output;
  if (status_t status = output.Open(outPath.c_str(), input->Descriptor()); status != B_OK) {
    report_output_failure(outPath.c_str(), output, status);
    return false;
  }
  ReadProblem encoding;
  status_t status = write_captured(captured, choice.encoding, &output, &encoding);
  return finish(inPath, outPath.c_str(), status, &output, encoding);
}

// The count as Identify tells it, 0 when it tells none: it runs a PostScript document
// without a page count to its end, which the conversion of one page stops short of.
int32 identified_page_count(const TranslatorImage& image, const Options& options,
                            PreparedInput* input) {
  BMessage extension;
  fill_extension(options, 1, &extension);
  translator_info info = {};
  if (image.Identify(input->Stream(), nullptr, &extension, &info, 0) != B_OK) return 0;
  return told_page_count(extension);
}

// Page 1 first, which tells the page count and so the names (or Identify does, when page 1
// did not); then the others up to the last. A document whose count neither tells counts as
// one page.
ConversionResult convert_all_pages(const TranslatorImage& image, const Options& options,
                                   PreparedInput* input, const OutputChoice& choice,
                                   const char* inPath, const char* outPath) {
  ConversionResult result;
  int32 count = 1;
  for (int32 page = 1; page <= count; page++) {
    BMallocIO captured;
    int32 told = 0;
    status_t status = translate_page(image, options, input, add_on_type(choice), page, &captured,
                                     page == 1 ? &told : nullptr);
    if (status < B_OK) {
      report_status(inPath, status);
      return result;
    }
    if (page == 1 && told <= 0) told = identified_page_count(image, options, input);
    if (page == 1 && told > 0) count = told;
    if (!write_page(captured, choice, input, inPath, page_path(outPath, page, count))) return result;
    result.pages = page;
  }
  result.succeeded = true;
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
  if (options.allPages) return convert_all_pages(image, options, &input, choice, inPath, outPath);
  if (!convert_page(image, options, &input, choice, inPath, outPath)) return {};
  return {true, 1};
}
