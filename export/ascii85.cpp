#include "export/ascii85.h"

#include <string.h>

#include <new>

namespace {

// Lines of at most this many characters, well within DSC's 255.
constexpr size_t kLineLength = 75;
// Text handed to the output at once.
constexpr size_t kTextSize = 64 * 1024;
// Room for one more group and its line break beyond kTextSize.
constexpr size_t kTextSlack = 16;
constexpr char kFirstDigit = '!';
constexpr char kZeroGroup = 'z';
constexpr char kEnd[] = "~>\n";

}  // namespace

Ascii85Writer::Ascii85Writer(EpsOutput* output)
    : fOutput(output), fText(new (std::nothrow) char[kTextSize + kTextSlack]) {}

Ascii85Writer::~Ascii85Writer() = default;

void Ascii85Writer::PutCharacter(char c) {
  if (fColumn == kLineLength) {
    fText[fTextLength++] = '\n';
    fColumn = 0;
  }
  // Blanks are no data to the filter; here one keeps a DSC reader from seeing a comment.
  if (fColumn == 0 && c == '%') {
    fText[fTextLength++] = ' ';
    fColumn++;
  }
  fText[fTextLength++] = c;
  fColumn++;
}

// A whole group of four bytes is five characters, or 'z' for four zeros; a last group of n
// bytes, padded with zeros, gives its first n + 1 characters.
void Ascii85Writer::PutGroup(uint32 group, size_t characters) {
  if (group == 0 && characters == 5) {
    PutCharacter(kZeroGroup);
  } else {
    char digits[5];
    for (int i = 4; i >= 0; i--) {
      digits[i] = (char)(kFirstDigit + group % 85);
      group /= 85;
    }
    // Most groups fall inside a line and begin no line: they go in as they are.
    if (fColumn > 0 && fColumn + characters <= kLineLength) {
      memcpy(&fText[fTextLength], digits, 5);
      fTextLength += characters;
      fColumn += characters;
    } else {
      for (size_t i = 0; i < characters; i++) PutCharacter(digits[i]);
    }
  }
  if (fTextLength >= kTextSize) Flush();
}

void Ascii85Writer::Flush() {
  fOutput->Bytes(fText.get(), fTextLength);
  fTextLength = 0;
}

void Ascii85Writer::Add(const uint8* bytes, size_t size) {
  while (fPendingLength > 0 && fPendingLength < 4 && size > 0) {
    fPending[fPendingLength++] = *bytes++;
    size--;
  }
  if (fPendingLength == 4) {
    PutGroup((uint32)fPending[0] << 24 | (uint32)fPending[1] << 16 | (uint32)fPending[2] << 8 |
                 fPending[3],
             5);
    fPendingLength = 0;
  }
  for (; size >= 4; bytes += 4, size -= 4)
    PutGroup((uint32)bytes[0] << 24 | (uint32)bytes[1] << 16 | (uint32)bytes[2] << 8 | bytes[3], 5);
  while (size > 0) {
    fPending[fPendingLength++] = *bytes++;
    size--;
  }
}

void Ascii85Writer::Finish() {
  if (fPendingLength > 0) {
    uint32 group = 0;
    for (size_t i = 0; i < 4; i++) group = group << 8 | (i < fPendingLength ? fPending[i] : 0);
    PutGroup(group, fPendingLength + 1);
    fPendingLength = 0;
  }
  Flush();
  // The end marker on a line of its own is never split: a filter must see "~>" together.
  if (fColumn > 0) fOutput->Text("\n");
  fColumn = 0;
  fOutput->Text(kEnd);
}
