/*
 * Prints what the add-on says of one input and, when the type it names is kEpsType, the size of
 * the page in points. The input is opened, identified and described first; only then is the page
 * rendered into memory to be measured. Each failure is reported under the input's path and ends in
 * kExitFailure.
 */
#include <TranslatorFormats.h>
#include <stdio.h>

#include "actions.h"
#include "extension_message.h"
#include "io/stream_picture.h"
#include "prepared_input.h"
#include "status_report.h"
#include "type_codes.h"

namespace {

void print_info(const translator_info& info) {
  char type[kTypeCodeTextSize], group[kTypeCodeTextSize];
  format_type_code(info.type, type);
  format_type_code(info.group, group);
  printf("type: %s\n", type);
  printf("group: %s\n", group);
  printf("quality: %.2f\n", info.quality);
  printf("capability: %.2f\n", info.capability);
  // The precision stops printf at the end of the array should the text fill it without a
  // terminating NUL.
  printf("name: %.*s\n", B_MIME_STRING_LENGTH, info.name);
  printf("MIME: %.*s\n", B_MIME_STRING_LENGTH, info.MIME);
}

void report_unclaimed(const char* path) {
  std::string text = std::string("no translator claims this file (") +
                     status_name(B_NO_TRANSLATOR) + ")";
  report_problem(path, text.c_str());
}

// A document's page in points: the page rendered at 72 dots per inch into memory, whose
// pixels are then its points.
status_t measure_page(const TranslatorImage& image, const Options& options, PreparedInput* input,
                      StreamPicture* picture, BMallocIO* rendered, ReadProblem* problem) {
  // A message of its own, so that the size and resolution in the options stay out of the
  // measuring: with 300 dots per inch asked for, a page 612 points wide still gives 612 pixels.
  BMessage extension;
  ask_page(options.page, &extension);
  ask_points(&extension);
  translator_info info = {};
  status_t status =
      image.Translate(input->Stream(), &info, &extension, B_TRANSLATOR_BITMAP, rendered);
  if (status < B_OK) return status;
  // The bytes stay with rendered, which the caller owns, so they outlast this call should the
  // picture refer to them.
  return read_stream_picture(static_cast<const uint8*>(rendered->Buffer()),
                             rendered->BufferLength(), picture, problem);
}

}  // namespace

// Needs at least one operand, and only the first is looked at.
int identify_file(const TranslatorImage& image, const Options& options) {
  const char* path = options.operands[0];
  PreparedInput input;
  ReadProblem problem;
  if (status_t status = input.Open(path, &problem); status != B_OK) {
    report_read_problem(path, status, problem);
    return kExitFailure;
  }
  BMessage extension;
  fill_extension(options, options.page, &extension);
  // Zeroed, since Identify leaves the ends of the strings as it found them.
  translator_info info = {};
  status_t status = image.Identify(input.Stream(), nullptr, &extension, &info, options.output.type);
  if (status == B_NO_TRANSLATOR) {
    report_unclaimed(path);
    return kExitFailure;
  }
  if (status != B_OK) {
    report_status(path, status);
    return kExitFailure;
  }
  print_info(info);
  // Read after Identify, since the add-on adds the count to the message it was handed.
  ToldPages pages = told_pages(extension);
  if (pages.count > 0)
    printf("pages: %d%s\n", (int)pages.count,
           pages.fromComment ? " (as its %%Pages: comment says; not counted)" : "");
  // Other types have no page to measure, so for them the work is done here.
  if (info.type != kEpsType) return kExitSuccess;
  StreamPicture page;
  BMallocIO rendered;
  // By now the description is already on standard output, so a page that cannot be rendered leaves
  // those lines printed and still makes the command fail.
  if (status = measure_page(image, options, &input, &page, &rendered, &problem); status != B_OK) {
    report_read_problem(path, status, problem);
    return kExitFailure;
  }
  printf("page size: %u x %u points\n", page.width, page.height);
  return kExitSuccess;
}
