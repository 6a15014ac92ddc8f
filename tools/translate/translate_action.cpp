#include "actions.h"
#include "input_file.h"
#include "output_file.h"
#include "status_report.h"

namespace {

void report_output_failure(const char* path, const OutputFile& output, status_t status) {
  if (output.Refusal() != nullptr)
    report_problem(path, output.Refusal());
  else
    report_status(path, status);
}

}  // namespace

int translate_file(const TranslatorImage& image, const Options& options) {
  const char* inPath = options.operands[0];
  const char* outPath = options.operands[1];
  InputFile input;
  if (status_t status = input.Open(inPath); status != B_OK) {
    report_status(inPath, status);
    return kExitFailure;
  }
  OutputFile output;
  if (status_t status = output.Open(outPath, input.Descriptor()); status != B_OK) {
    report_output_failure(outPath, output, status);
    return kExitFailure;
  }
  // The host has no earlier answer of Identify to hand on; Orvent reads its input afresh.
  translator_info info = {};
  status_t status =
      image.Translate(input.Stream(), &info, nullptr, options.outType, output.Stream());
  if (status < B_OK) {
    report_status(inPath, status);
    // Often the reason: a write that failed, such as on a full disk.
    if (status_t written = output.WriteError(); written != B_OK) report_status(outPath, written);
    output.Discard();
    return kExitFailure;
  }
  if (status = output.Commit(); status != B_OK) {
    report_status(outPath, status);
    return kExitFailure;
  }
  return kExitSuccess;
}
