#include "batch_report.h"

#include <stdio.h>

#include "status_report.h"

namespace {

// Back to the start of the line, and the line cleared.
constexpr char kClearLine[] = "\r\033[K";

}  // namespace

BatchReport::BatchReport(size_t total, bool terminal) : fTotal(total), fTerminal(terminal) {}

void BatchReport::Start() {
  if (fTerminal) DrawProgress();
}

void BatchReport::ClearProgress() {
  if (!fTerminal) return;
  fputs(kClearLine, stdout);
  fflush(stdout);
}

void BatchReport::DrawProgress() {
  size_t left = fTotal - fConverted - fFailed;
  printf("%stranslate: %zu converted, %zu failed, %zu left", kClearLine, fConverted, fFailed,
         left);
  fflush(stdout);
}

// Each line goes out under the file's name, unless it names it already (the worker's own
// "translate: FILE: ..." lines do): with workers running side by side, a line of the add-on's
// ("Orvent: ...") would otherwise stand with nothing to say whose it is.
void BatchReport::ShowSaid(const std::string& input, const std::string& said) {
  if (said.empty()) return;
  ClearProgress();
  const std::string named = "translate: " + escaped(input) + ": ";
  const std::string host = "translate: ";
  for (size_t start = 0; start < said.size();) {
    size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(start, end - start);
    if (line.compare(0, host.size(), host) != 0) line.insert(0, named);
    line += '\n';
    fwrite(line.data(), 1, line.size(), stderr);
    start = end + 1;
  }
  fflush(stderr);
}

void BatchReport::Converted(const std::string& input, const std::string& written,
                            const std::string& said) {
  ShowSaid(input, said);
  fConverted++;
  if (fTerminal)
    DrawProgress();
  else
    printf("converted %s -> %s\n", escaped(input).c_str(), written.c_str());
  fflush(stdout);
}

void BatchReport::Failed(const std::string& input, const std::string& said,
                         const std::string& why) {
  ShowSaid(input, said);
  if (!why.empty()) ShowSaid(input, "translate: " + escaped(input) + ": " + why + "\n");
  fFailed++;
  if (fTerminal)
    DrawProgress();
  else
    printf("failed %s\n", escaped(input).c_str());
  fflush(stdout);
}

void BatchReport::Finish() {
  if (fTerminal) {
    DrawProgress();
    fputc('\n', stdout);
  } else {
    printf("translate: %zu converted, %zu failed\n", fConverted, fFailed);
  }
  fflush(stdout);
}
