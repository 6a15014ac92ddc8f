#include "conversion.h"

#include <TranslatorFormats.h>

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

// The host has no earlier answer of Identify to hand on; Orvent reads its input afresh.
status_t run_translator(const TranslatorImage& image, PreparedInput* input, uint32 outType,
                        BPositionIO* destination) {
  translator_info info = {};
  return image.Translate(input->Stream(), &info, nullptr, outType, destination);
}

// The add-on's bitmap in memory first, then the picture into OUT; problem tells a failure of
// the second step.
status_t translate_to_picture(const TranslatorImage& image, PreparedInput* input,
                              Encoding encoding, OutputFile* output, ReadProblem* problem) {
  BMallocIO captured;
  status_t status = run_translator(image, input, B_TRANSLATOR_BITMAP, &captured);
  if (status < B_OK) return status;
  return encode_picture(encoding, captured, output->Stream(), problem);
}

// A write that failed, such as on a full disk, is the reason whatever the add-on answered.
void report_translate_failure(const char* inPath, const char* outPath, status_t status,
                              const OutputFile& output, const ReadProblem& encoding) {
  if (status_t written = output.WriteError(); written != B_OK)
    return report_status(outPath, written);
  if (encoding.status != B_OK) return report_read_problem(outPath, status, encoding);
  report_status(inPath, status);
}

}  // namespace

bool convert_file(const TranslatorImage& image, const Options& options, const char* inPath,
                  const char* outPath) {
  OutputChoice choice;
  if (!choose_output(options, outPath, &choice)) {
    report_unwritable_extension(outPath);
    return false;
  }
  PreparedInput input;
  ReadProblem problem;
  if (status_t status = input.Open(inPath, &problem); status != B_OK) {
    report_read_problem(inPath, status, problem);
    return false;
  }
  if (copies_pdf_as_eps(choice, input)) {
    report_problem(inPath, "is a PDF document, and a PDF is not EPS; EPS is made from pictures "
                           "and PostScript");
    return false;
  }
  OutputFile output;
  if (status_t status = output.Open(outPath, input.Descriptor()); status != B_OK) {
    report_output_failure(outPath, output, status);
    return false;
  }
  ReadProblem encoding;
  status_t status = choice.encoding != Encoding::kAsAddOnWrites
                        ? translate_to_picture(image, &input, choice.encoding, &output, &encoding)
                        : run_translator(image, &input, choice.type, output.Stream());
  if (status < B_OK) {
    report_translate_failure(inPath, outPath, status, output, encoding);
    output.Discard();
    return false;
  }
  if (status = output.Commit(); status != B_OK) {
    report_status(outPath, status);
    return false;
  }
  return true;
}
