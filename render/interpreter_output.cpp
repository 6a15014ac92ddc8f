#include "render/interpreter_output.h"

#include <stdio.h>
#include <string.h>

namespace {

// How the interpreter reports an error that stopped a document fed in pieces; the same error
// read from a file is told as "Error: /undefined in bar", the form people know.
constexpr char kFatalPrefix[] = "Unrecoverable error: ";
constexpr char kErrorPrefix[] = "Error: ";
// What the PDF interpreter says when a page's drawing failed; it shows the page anyway.
constexpr char kPageDrawingError[] = "Page drawing error occurred";
// The line the interpreter puts ahead of its warnings, naming itself.
constexpr char kProductName[] = "Ghostscript";

bool starts_with(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Blanks and the stars that frame the interpreter's warnings.
const char* without_decoration(const char* line) {
  while (*line == ' ' || *line == '\t' || *line == '*') line++;
  return line;
}

// A framed line's words, without the "Error: " before them.
const char* without_error_word(const char* words) {
  return starts_with(words, kErrorPrefix) ? words + sizeof(kErrorPrefix) - 1 : words;
}

bool says_nothing(const char* line) {
  size_t length = strlen(line);
  while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\r')) length--;
  if (length == 0) return true;
  return line[length - 1] == ':' && strstr(line, kProductName) != nullptr;
}

void copy_line(char* to, size_t size, const char* from, size_t length) {
  if (length >= size) length = size - 1;
  memcpy(to, from, length);
  to[length] = '\0';
  // Trailing blanks and carriage returns say nothing.
  while (length > 0 && (to[length - 1] == ' ' || to[length - 1] == '\r')) to[--length] = '\0';
}

}  // namespace

void InterpreterOutput::Clear() {
  fStartLength = 0;
  fLineLength = 0;
  fStart[0] = fLine[0] = fFatal[0] = fReason[0] = fPageError[0] = '\0';
}

void InterpreterOutput::Take(const char* text, size_t length) {
  size_t kept = length < kKept - 1 - fStartLength ? length : kKept - 1 - fStartLength;
  memcpy(fStart + fStartLength, text, kept);
  fStartLength += kept;
  fStart[fStartLength] = '\0';
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '\n') {
      EndLine();
      continue;
    }
    if (fLineLength < kLine - 1) fLine[fLineLength++] = text[i];
  }
}

void InterpreterOutput::EndLine() {
  fLine[fLineLength] = '\0';
  if (starts_with(fLine, kFatalPrefix)) copy_line(fFatal, sizeof(fFatal), fLine, fLineLength);
  if (fPageError[0] == '\0' && strstr(fLine, kPageDrawingError) != nullptr) {
    const char* words = without_error_word(without_decoration(fLine));
    copy_line(fPageError, sizeof(fPageError), words, strlen(words));
  }
  fLineLength = 0;
}

const char* InterpreterOutput::Reason() {
  fReason[0] = '\0';
  if (fFatal[0] != '\0') {
    snprintf(fReason, sizeof(fReason), "/%s", fFatal + sizeof(kFatalPrefix) - 1);
    return fReason;
  }
  for (const char* line = fStart; *line != '\0';) {
    const char* end = strchr(line, '\n');
    size_t length = end != nullptr ? (size_t)(end - line) : strlen(line);
    char candidate[kLine];
    copy_line(candidate, sizeof(candidate), line, length);
    const char* words = without_decoration(candidate);
    if (!says_nothing(words)) {
      snprintf(fReason, sizeof(fReason), "%s", without_error_word(words));
      return fReason;
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  return fReason;
}
