// A translator add-on for the host's tests that tells which process converts what: each call
// of Identify and Translate appends a line to the file named by $PAGER_RECORD, beginning with
// the process id. A source beginning "PICTURE" is a picture, which becomes a small bitmap; one
// beginning "CRASH" ends its process by SIGKILL in the middle of its output, as a crash
// would; one beginning "HANG" writes a little and then waits for a minute.
#include <ByteOrder.h>
#include <GraphicsDefs.h>
#include <TranslatorAddOn.h>
#include <TranslatorFormats.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

constexpr char kPicture[] = "PICTURE";
constexpr char kCrash[] = "CRASH";
constexpr char kHang[] = "HANG";
constexpr unsigned kHangSeconds = 60;
constexpr int32 kSide = 2;

bool begins(BPositionIO* source, const char* mark) {
  char head[16] = {};
  size_t size = strlen(mark);
  return source->ReadAt(0, head, size) == (ssize_t)size && memcmp(head, mark, size) == 0;
}

// One line, written at once, so that workers side by side do not mix their lines.
void record(const char* call) {
  const char* path = getenv("PAGER_RECORD");
  if (path == nullptr) return;
  std::string line = std::to_string(getpid()) + " " + call + "\n";
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

// A kSide x kSide opaque bitmap stream.
void write_bitmap(BPositionIO* destination) {
  TranslatorBitmap header;
  header.magic = B_TRANSLATOR_BITMAP;
  header.bounds = BRect(0, 0, kSide - 1, kSide - 1);
  header.rowBytes = kSide * 4;
  header.colors = B_RGB32;
  header.dataSize = kSide * kSide * 4;
  swap_data(B_INT32_TYPE, &header.magic, sizeof(header.magic), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_RECT_TYPE, &header.bounds, sizeof(header.bounds), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.rowBytes, sizeof(header.rowBytes), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.colors, sizeof(header.colors), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.dataSize, sizeof(header.dataSize), B_SWAP_HOST_TO_BENDIAN);
  destination->Write(&header, sizeof(header));
  uint8 pixels[kSide * kSide * 4];
  memset(pixels, 0x80, sizeof(pixels));
  destination->Write(pixels, sizeof(pixels));
}

}  // namespace

extern "C" {

_EXPORT extern const char translatorName[] = "Pager";
_EXPORT extern const char translatorInfo[] = "An add-on that only the host's tests load";
_EXPORT extern const int32 translatorVersion = 100;
_EXPORT extern const translation_format inputFormats[] = {
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Pictures"},
    {0, 0, 0, 0, "", ""},
};
_EXPORT extern const translation_format outputFormats[] = {
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Pictures"},
    {0, 0, 0, 0, "", ""},
};

_EXPORT status_t Identify(BPositionIO* source, const translation_format*, BMessage*,
                          translator_info* info, uint32) {
  record("Identify");
  if (!begins(source, kPicture)) return B_NO_TRANSLATOR;
  info->type = B_TRANSLATOR_BITMAP;
  info->group = B_TRANSLATOR_BITMAP;
  strcpy(info->name, "Pager picture");
  strcpy(info->MIME, "image/x-be-bitmap");
  return B_OK;
}

_EXPORT status_t Translate(BPositionIO* source, const translator_info*, BMessage*, uint32 outType,
                           BPositionIO* destination) {
  record("Translate");
  if (outType != 0 && outType != B_TRANSLATOR_BITMAP) return B_NO_TRANSLATOR;
  if (begins(source, kCrash) || begins(source, kHang)) {
    destination->Write("partial", 7);
    if (begins(source, kCrash)) kill(getpid(), SIGKILL);
    sleep(kHangSeconds);
    return B_ERROR;
  }
  if (!begins(source, kPicture)) return B_NO_TRANSLATOR;
  write_bitmap(destination);
  return B_OK;
}

_EXPORT status_t MakeConfig(BMessage*, BView**, BRect*) { return B_ERROR; }
}
