// The settings file reader on arbitrary text: it must not crash, whatever it reads the
// anti-aliasing settings hold values the rest of the system knows, and its messages reach the
// terminal as plain lines of its own: printable text, each line one of its messages or the
// empty line that a value's own line end leaves.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_check.h"
#include "settings/settings_reader.h"

namespace {

constexpr const char* kMessageStarts[] = {
    "Strange Orvent settings line: ",
    "Unknown Orvent setting: ",
    "Illegal window origin in Orvent settings: ",
    "Illegal anti-alias resample size in Orvent settings: ",
    "Illegal anti-alias type in Orvent settings: ",
};

bool is_message_line(const char* line, size_t length) {
  if (length == 0) return true;
  for (const char* start : kMessageStarts)
    if (length >= strlen(start) && strncmp(line, start, strlen(start)) == 0) return true;
  return false;
}

void check_messages(const char* messages, size_t size) {
  FUZZ_CHECK(size == 0 || messages[size - 1] == '\n');
  const char* line = messages;
  for (size_t i = 0; i < size; i++) {
    unsigned char c = (unsigned char)messages[i];
    FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7f));
    if (c != '\n') continue;
    FUZZ_CHECK(is_message_line(line, (size_t)(messages + i - line)));
    line = messages + i + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<unsigned char*>(data), size, "r");
  if (file == nullptr) return 0;
  char* messages = nullptr;
  size_t messagesSize = 0;
  FILE* messageStream = open_memstream(&messages, &messagesSize);
  if (messageStream == nullptr) {
    fclose(file);
    return 0;
  }
  EPSSettings settings = kStartupSettings;
  read_settings(file, &settings, messageStream);
  fclose(file);
  fclose(messageStream);
  FUZZ_CHECK(settings.resample == 0 || settings.resample == 2 || settings.resample == 4);
  FUZZ_CHECK(settings.text_only == 0 || settings.text_only == 1);
  FUZZ_CHECK(!settings.dirty);
  check_messages(messages, messagesSize);
  free(messages);
  return 0;
}
