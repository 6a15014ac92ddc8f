// A translator add-on for the host's tests, careless in the ways a host must cope with:
// asked for 'LOSE' it writes where no file has a place, ignores that the write failed, writes
// a line more and answers B_OK; asked for 'PART' it writes a line and then fails with a status
// that has no name; asked for a bitmap it writes one line and then, when the source begins
// "STOP" or "KILL", ends its process by SIGTERM or SIGKILL, as a crash would, and when it
// begins "SIG=N", sends itself signal N; Identify fails with another such status. Built once
// more without MakeConfig, which a host must notice.
#include <TranslatorAddOn.h>
#include <TranslatorFormats.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr uint32 kLoseType = 'LOSE';
constexpr uint32 kPartType = 'PART';
constexpr status_t kIdentifyAnswer = -5;
constexpr status_t kPartAnswer = -7;
constexpr char kLost[] = "lost\n";
constexpr char kKept[] = "kept\n";
constexpr char kPartial[] = "partial\n";
constexpr char kCopied[] = "copied\n";
constexpr size_t kMarkSize = 4;

struct SignalMark {
  char mark[kMarkSize + 1];
  int signal;
};
constexpr SignalMark kSignalMarks[] = {{"STOP", SIGTERM}, {"KILL", SIGKILL}};
constexpr char kNumberedMark[] = "SIG=";

// The signal the source asks for, or 0.
int signal_asked(BPositionIO* source) {
  char head[16] = {};
  if (source->ReadAt(0, head, sizeof(head) - 1) < (ssize_t)kMarkSize) return 0;
  for (const SignalMark& entry : kSignalMarks)
    if (memcmp(head, entry.mark, kMarkSize) == 0) return entry.signal;
  if (memcmp(head, kNumberedMark, kMarkSize) == 0) return atoi(head + kMarkSize);
  return 0;
}

}  // namespace

extern "C" {

_EXPORT extern const char translatorName[] = "Careless";
_EXPORT extern const char translatorInfo[] = "An add-on that only the host's tests load";
_EXPORT extern const int32 translatorVersion = 123;
_EXPORT extern const translation_format inputFormats[] = {
    {kLoseType, kLoseType, 0.5f, 0.5f, "application/x-lose", "Lost writes"},
    {0, 0, 0, 0, "", ""},
};
_EXPORT extern const translation_format outputFormats[] = {
    {kPartType, kPartType, 0.25f, 0.75f, "application/x-part", "Partial output"},
    {0, 0, 0, 0, "", ""},
};

_EXPORT status_t Identify(BPositionIO*, const translation_format*, BMessage*, translator_info*,
                          uint32) {
  return kIdentifyAnswer;
}

_EXPORT status_t Translate(BPositionIO* source, const translator_info*, BMessage*, uint32 outType,
                           BPositionIO* outDestination) {
  if (outType == B_TRANSLATOR_BITMAP) {
    outDestination->Write(kCopied, sizeof(kCopied) - 1);
    if (int signal = signal_asked(source); signal != 0) kill(getpid(), signal);
    return B_OK;
  }
  if (outType == kLoseType) {
    outDestination->WriteAt(-1, kLost, sizeof(kLost) - 1);
    outDestination->Write(kKept, sizeof(kKept) - 1);
    return B_OK;
  }
  if (outType == kPartType) {
    outDestination->Write(kPartial, sizeof(kPartial) - 1);
    return kPartAnswer;
  }
  return B_NO_TRANSLATOR;
}

#ifndef CARELESS_WITHOUT_MAKE_CONFIG
_EXPORT status_t MakeConfig(BMessage*, BView**, BRect*) { return B_ERROR; }
#endif
}
