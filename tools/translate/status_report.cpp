#include "status_report.h"

#include <Errors.h>
#include <stdio.h>

void describe_status(status_t status, char (&text)[kStatusTextSize]) {
  const char* name = status_name(status);
  if (name != nullptr)
    snprintf(text, sizeof(text), "%s (%d)", name, (int)status);
  else
    snprintf(text, sizeof(text), "unknown status (%d)", (int)status);
}

void report_status(const char* subject, status_t status) {
  char text[kStatusTextSize];
  describe_status(status, text);
  report_problem(subject, text);
}

void report_problem(const char* subject, const char* text) {
  fprintf(stderr, "translate: %s: %s\n", subject, text);
}

void report_read_problem(const char* subject, status_t status, const ReadProblem& problem) {
  if (problem.text[0] == '\0') return report_status(subject, status);
  char text[kStatusTextSize];
  describe_status(status, text);
  fprintf(stderr, "translate: %s: %s: %s\n", subject, problem.text, text);
}
