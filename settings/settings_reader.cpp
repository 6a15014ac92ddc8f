#include "settings/settings_reader.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>

#include "formats/eps_forms.h"

namespace {

constexpr size_t kLineBuffer = 1024;
// The longest escape a byte of a message can take: "\xHH".
constexpr size_t kEscapeLength = 4;

// Writes `text` into `escaped` with each byte outside printable ASCII shown as "\t", "\r" or
// "\xHH", so a planted file cannot send control sequences to the terminal. The line end that
// closes the text is kept as read: the messages show the line as it was.
void escape(const char* text, char* escaped) {
  for (const char* at = text; *at != '\0'; at++) {
    unsigned char c = (unsigned char)*at;
    if ((c >= 0x20 && c < 0x7f) || (c == '\n' && at[1] == '\0'))
      *escaped++ = (char)c;
    else if (c == '\t' || c == '\r') {
      *escaped++ = '\\';
      *escaped++ = c == '\t' ? 't' : 'r';
    } else
      escaped += sprintf(escaped, "\\x%02x", c);
  }
  *escaped = '\0';
}

// One message, written in one piece: `what` followed by the text from the file.
void report(FILE* messages, const char* what, const char* text) {
  char escaped[kLineBuffer * kEscapeLength + 1];
  escape(text, escaped);
  fprintf(messages, "%s%s\n", what, escaped);
}

bool is_key_char(char c) { return isalnum((unsigned char)c) || c == '_'; }

// "%d": blanks, a sign, digits; the rest is ignored. Out of range is no number.
bool scan_int(const char* text, int32* value) {
  char* end;
  errno = 0;
  long number = strtol(text, &end, 10);
  if (end == text || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  *value = (int32)number;
  return true;
}

// "%f,%f": the comma right behind the first number, blanks allowed before the second. Both
// must be finite: a window placed at NaN or infinity (a hex float that overflows is one) has
// no place on any screen.
bool scan_point(const char* text, BPoint* point) {
  char* end;
  float x = strtof(text, &end);
  if (end == text || *end != ',' || !std::isfinite(x)) return false;
  const char* second = end + 1;
  float y = strtof(second, &end);
  if (end == second || !std::isfinite(y)) return false;
  *point = BPoint(x, y);
  return true;
}

// A line that is refused changes nothing: the origin before it stands, both coordinates.
void apply_window_origin(const char* value, EPSSettings* settings, FILE* messages) {
  if (!scan_point(value, &settings->window_origin))
    report(messages, "Illegal window origin in Orvent settings: ", value);
}

void apply_resample(const char* value, EPSSettings* settings, FILE* messages) {
  int32 number;
  if (scan_int(value, &number) && (number == 0 || number == 2 || number == 4)) {
    settings->resample = number;
    return;
  }
  report(messages, "Illegal anti-alias resample size in Orvent settings: ", value);
}

void apply_text_only(const char* value, EPSSettings* settings, FILE* messages) {
  int32 number;
  if (scan_int(value, &number) && (number == 0 || number == 1)) {
    settings->text_only = number;
    return;
  }
  report(messages, "Illegal anti-alias type in Orvent settings: ", value);
}

void apply_eps_level(const char* value, EPSSettings* settings, FILE* messages) {
  int32 number;
  if (scan_int(value, &number) && is_eps_level(number)) {
    settings->eps_level = number;
    return;
  }
  settings->eps_level = 0;
  report(messages, "Illegal EPS language level in Orvent settings: ", value);
}

struct SettingKey {
  const char* name;
  void (*apply)(const char* value, EPSSettings* settings, FILE* messages);
};

constexpr SettingKey kKeys[] = {
    {"window_origin", apply_window_origin},
    {"resample", apply_resample},
    {"eps_level", apply_eps_level},
    {"text_only", apply_text_only},
};

// The key is every byte up to the blanks or the "=" that end it, so that one with a control
// byte in it is neither taken for a known key nor shown cut off.
size_t key_length(const char* line) {
  size_t length = 0;
  while (line[length] != '\0' && strchr(" \t=\n", line[length]) == nullptr) length++;
  return length;
}

void read_line(char* line, EPSSettings* settings, FILE* messages) {
  while (isspace((unsigned char)*line)) line++;
  if (*line == '\0' || *line == '#') return;
  // A key begins with a letter, a digit or "_", and must be followed, after optional blanks,
  // by an "=" somewhere on its line.
  const char* equals = strchr(line, '=');
  if (!is_key_char(*line) || equals == nullptr) {
    report(messages, "Strange Orvent settings line: ", line);
    return;
  }
  std::string key(line, key_length(line));
  for (const SettingKey& known : kKeys)
    if (key == known.name) {
      known.apply(equals + 1, settings, messages);
      return;
    }
  report(messages, "Unknown Orvent setting: ", key.c_str());
}

}  // namespace

void read_settings(FILE* file, EPSSettings* settings, FILE* messages) {
  char line[kLineBuffer];
  while (fgets(line, sizeof(line), file) != nullptr) read_line(line, settings, messages);
}
