#include "interpreter_templates.h"

#include <DataIO.h>
#include <Message.h>
#include <TranslatorFormats.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "prepared_input.h"

namespace {

// The add-on's switch for its warm interpreters, as its manual gives it.
constexpr char kTemplatesVariable[] = "ORVENT_GS_TEMPLATES";
constexpr char kTemplatesOff[] = "0";
// A page of one point, the least an interpreter can be started for.
constexpr char kWarmUpDocument[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\nshowpage\n%%EOF\n";
constexpr char kNullDevice[] = "/dev/null";

bool templates_wanted() {
  const char* wanted = getenv(kTemplatesVariable);
  return wanted == nullptr || strcmp(wanted, kTemplatesOff) != 0;
}

// Only a regular file is looked into: reading a FIFO or a device would take bytes its
// conversion needs.
bool is_document_file(const std::string& path) {
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return false;
  struct stat info;
  uint8 head[kKindSignatureBytes];
  ssize_t got = fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? pread(file, head, sizeof(head), 0) : 0;
  close(file);
  return got > 0 && is_document(input_kind_of(head, (size_t)got));
}

// A document to be rendered: EPS is made of one by copying it.
bool renders_document(const Options& options, const BatchEntry& entry) {
  OutputChoice choice;
  return entry.refusal.empty() && choose_output(options, entry.output.c_str(), &choice) &&
         !asks_for_eps(choice) && is_document_file(entry.input);
}

// Standard output and error on /dev/null while it lives: what the add-on says of the
// warm-up's document is nobody's business.
class SilencedOutput {
 public:
  SilencedOutput() {
    fflush(stdout);
    fflush(stderr);
    for (int number : {STDOUT_FILENO, STDERR_FILENO})
      fSaved[number] = fcntl(number, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int nothing = open(kNullDevice, O_WRONLY | O_CLOEXEC);
    for (int number : {STDOUT_FILENO, STDERR_FILENO})
      if (nothing >= 0) dup2(nothing, number);
    if (nothing > STDERR_FILENO) close(nothing);
  }
  ~SilencedOutput() {
    fflush(stdout);
    fflush(stderr);
    for (int number : {STDOUT_FILENO, STDERR_FILENO}) {
      // A stream that was closed is closed again.
      if (fSaved[number] < 0) {
        close(number);
        continue;
      }
      dup2(fSaved[number], number);
      close(fSaved[number]);
    }
  }
  SilencedOutput(const SilencedOutput&) = delete;
  SilencedOutput& operator=(const SilencedOutput&) = delete;

 private:
  int fSaved[STDERR_FILENO + 1] = {-1, -1, -1};
};

}  // namespace

void want_templates_only_for_more_than_one(const Options& options) {
  bool one = (options.action == Action::kTranslate && !options.allPages) ||
             options.action == Action::kIdentify;
  if (one) setenv(kTemplatesVariable, kTemplatesOff, 0);
}

void warm_up_templates(const TranslatorImage& image, const Options& options,
                       const std::vector<BatchEntry>& plan) {
  if (!templates_wanted() ||
      std::none_of(plan.begin(), plan.end(),
                   [&](const BatchEntry& entry) { return renders_document(options, entry); }))
    return;
  BMemoryIO document(kWarmUpDocument, sizeof(kWarmUpDocument) - 1);
  BMallocIO picture;
  BMessage extension;
  translator_info info = {};
  SilencedOutput silenced;
  // Its status tells nothing of the batch's files: a conversion that fails says so itself.
  (void)image.Translate(&document, &info, &extension, B_TRANSLATOR_BITMAP, &picture);
}
