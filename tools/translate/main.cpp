// translate: a Translation Kit host on the command line. It loads a translator add-on and
// lists it, identifies a file with it, or translates one file into another.
#include <malloc.h>
#include <stdio.h>

#include "actions.h"
#include "add_on_location.h"
#include "interpreter_templates.h"
#include "options.h"

namespace {

// A batch takes a picture of a few megabytes for each document, and its PNG encoder's buffers.
// glibc hands blocks that large back to the system when they are freed (munmap, or a trim of
// the heap) and the next document faults every page in afresh: a few milliseconds of the
// kernel's time a document when all cores are busy. Kept in the heap, they serve the next
// document as they are; a picture larger than the threshold is still mapped on its own.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;

void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

int run(const TranslatorImage& image, const std::string& addOnPath, const Options& options) {
  switch (options.action) {
    case Action::kList: return list_add_on(image);
    case Action::kVersion: return print_add_on_version(image, addOnPath.c_str());
    case Action::kIdentify: return identify_file(image, options);
    case Action::kBatch: return translate_batch(image, options);
    case Action::kWorker: return run_batch_worker(image, options);
    default: return translate_file(image, options);
  }
}

// What was printed must have reached standard output too, or the answer was lost.
int checked_output(int status) {
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "translate: could not write to standard output\n");
    return kExitFailure;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  keep_freed_memory();
  Options options;
  if (!parse_options(argc, argv, &options)) {
    print_usage(stderr);
    return kExitUsage;
  }
  if (options.action == Action::kHelp) {
    print_usage(stdout);
    return checked_output(kExitSuccess);
  }
  // Said first, since the add-on may not load.
  if (options.action == Action::kVersion) print_own_version();
  want_templates_only_for_more_than_one(options);
  TranslatorImage image;
  std::string addOnPath;
  if (!load_translator(options.addOnPath, &image, &addOnPath)) return checked_output(kExitFailure);
  return checked_output(run(image, addOnPath, options));
}
