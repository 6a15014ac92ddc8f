/*
 * Turns statuses and problem texts into lines on standard error. Both status reporters take their
 * wording from describe_status and pass the subject through escaped. Where a read problem has no
 * text, report_read_problem hands over to report_status, which itself prints through
 * report_problem.
 */
#include "status_report.h"

#include <Errors.h>
#include <stdio.h>
#include <string.h>

namespace {

// Where status_from_errno puts an errno value the kit has no status of its own for.
constexpr int kLargestErrno = 0xFFF;

struct Escape {
  char byte;
  char letter;
};
constexpr Escape kEscapes[] = {{'\n', 'n'}, {'\t', 't'}, {'\r', 'r'}, {'\\', '\\'}};

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void append_escaped(unsigned char byte, std::string* to) {
  for (const Escape& escape : kEscapes) {
    if (byte == (unsigned char)escape.byte) {
      *to += '\\';
      *to += escape.letter;
      return;
    }
  }
  // Room for the backslash, the x, two digits and the NUL: byte 0x1B becomes \x1b.
  char hex[5];
  snprintf(hex, sizeof(hex), "\\x%02x", byte);
  *to += hex;
}

}  // namespace

std::string escaped(const char* name) {
  std::string text;
  for (const char* at = name; *at != '\0'; at++) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for control
    // characters where char is signed.
    unsigned char byte = (unsigned char)*at;
    if (is_control(byte) || byte == '\\')
      append_escaped(byte, &text);
    else
      text += *at;
  }
  return text;
}

std::string describe_status(status_t status) {
  if (const char* name = status_name(status); name != nullptr)
    return std::string(status_text(status)) + " (" + name + ")";
  // Widened first, because taking the large negative base from a status could overflow 32 bits.
  // For -5 the difference is far above kLargestErrno, so it ends as unknown.
  int64 error = (int64)status - B_POSIX_ERROR_BASE;
  if (error > 0 && error <= kLargestErrno)
    return std::string(strerror((int)error)) + " (errno " + std::to_string(error) + ")";
  return "unknown status (" + std::to_string(status) + ")";
}

void report_status(const char* subject, status_t status) {
  report_problem(subject, describe_status(status).c_str());
}

void report_problem(const char* subject, const char* text) {
  fprintf(stderr, "translate: %s: %s\n", escaped(subject).c_str(), text);
}

void report_read_problem(const char* subject, status_t status, const ReadProblem& problem) {
  if (problem.text[0] == '\0') return report_status(subject, status);
  fprintf(stderr, "translate: %s: %s: %s\n", escaped(subject).c_str(), problem.text,
          describe_status(status).c_str());
}
