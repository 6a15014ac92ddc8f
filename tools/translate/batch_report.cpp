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

void BatchReport::ShowSaid(const std::string& said) {
  if (said.empty()) return;
  ClearProgress();
  fwrite(said.data(), 1, said.size(), stderr);
  if (said.back() != '\n') fputc('\n', stderr);
  fflush(stderr);
}

void BatchReport::Converted(const std::string& input, const std::string& written,
                            const std::string& said) {
  ShowSaid(said);
  fConverted++;
  if (fTerminal)
    DrawProgress();
  else
    printf("converted %s -> %s\n", escaped(input).c_str(), written.c_str());
  fflush(stdout);
}

void BatchReport::Failed(const std::string& input, const std::string& said,
                         const std::string& why) {
  ShowSaid(said);
  if (!why.empty()) ShowSaid("translate: " + escaped(input) + ": " + why + "\n");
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
