// What a batch tells while it runs. On a terminal (standard output is one) a progress line,
// redrawn in place, counts the files converted, failed and left; otherwise each file gets one
// line on standard output as it ends. Either way, what a conversion said, and why a file
// failed, goes to standard error, each line under the file's name.
#ifndef ORVENT_TOOLS_TRANSLATE_BATCH_REPORT_H
#define ORVENT_TOOLS_TRANSLATE_BATCH_REPORT_H

#include <stddef.h>

#include <string>

class BatchReport {
 public:
  BatchReport(size_t total, bool terminal);

  void Start();
  // `written` names what was written, escaped already.
  void Converted(const std::string& input, const std::string& written, const std::string& said);
  // `why` is the host's own line about the failure, or empty when the conversion said it.
  void Failed(const std::string& input, const std::string& said, const std::string& why);
  // The last count, and its line ended.
  void Finish();

  size_t FailedCount() const { return fFailed; }

 private:
  void ClearProgress();
  void DrawProgress();
  void ShowSaid(const std::string& input, const std::string& said);

  size_t fTotal;
  size_t fConverted = 0;
  size_t fFailed = 0;
  bool fTerminal;
};

#endif
