// A translator add-on for the host's tests that tells what it was asked, and by which process:
// each call of Identify and Translate appends a line to the file named by $PAGER_RECORD,
//   PID CALL index=I rect=L,T,R,B resolution=R
// with "-" for a field the extension message lacks, or "PID CALL no message".
// A source beginning "PAGES N" is a document of N pages of 20 x 10 points (N = 0: a count it
// does not know), which it tells in "/documentCount"; each page becomes a bitmap of its size
// at the resolution asked for (72 dots per inch by default), or of the size asked for, whose
// pixels have the page number for blue and the count for green. A page beyond the count is
// refused; "PAGES N UNTOLD" is one whose count only Identify tells, as Orvent's Identify
// counts a PostScript document without a page count by running it. A source beginning "PICTURE" is a 2 x 2 picture; "CRASH" ends its process by
// SIGKILL in the middle of its output, as a crash would; "HANG" writes a little and then
// waits for a minute.
#include <ByteOrder.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <TranslatorAddOn.h>
#include <TranslatorFormats.h>
#include <fcntl.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr char kPages[] = "PAGES ";
constexpr char kPicture[] = "PICTURE";
constexpr char kCrash[] = "CRASH";
constexpr char kHang[] = "HANG";
constexpr unsigned kHangSeconds = 60;
constexpr int32 kPictureSide = 2;
constexpr float kPageWidth = 20;  // points
constexpr float kPageHeight = 10;
constexpr float kPointsPerInch = 72;
constexpr uint8 kRed = 0x40;

bool begins(BPositionIO* source, const char* mark) {
  char head[16] = {};
  size_t size = strlen(mark);
  return source->ReadAt(0, head, size) == (ssize_t)size && memcmp(head, mark, size) == 0;
}

// -1 for a source that is no document.
int32 page_count(BPositionIO* source) {
  char head[32] = {};
  if (!begins(source, kPages) || source->ReadAt(0, head, sizeof(head) - 1) <= 0) return -1;
  return atoi(head + strlen(kPages));
}

// Whether only Identify tells this document's count.
bool count_untold(BPositionIO* source) {
  char head[32] = {};
  return source->ReadAt(0, head, sizeof(head) - 1) > 0 && strstr(head, " UNTOLD") != nullptr;
}

std::string fields_of(const BMessage* extension) {
  if (extension == nullptr) return "no message";
  int32 index;
  float resolution;
  BRect rect;
  char text[160];
  std::string line = "index=";
  line += extension->FindInt32("/documentIndex", &index) == B_OK ? std::to_string(index) : "-";
  line += " rect=";
  if (extension->FindRect("bits/Rect", &rect) == B_OK) {
    snprintf(text, sizeof(text), "%g,%g,%g,%g", rect.left, rect.top, rect.right, rect.bottom);
    line += text;
  } else {
    line += "-";
  }
  line += " resolution=";
  if (extension->FindFloat("bits/resolution", &resolution) == B_OK) {
    snprintf(text, sizeof(text), "%g", resolution);
    line += text;
  } else {
    line += "-";
  }
  return line;
}

// One line, written at once, so that workers side by side do not mix their lines.
void record(const char* call, const BMessage* extension) {
  const char* path = getenv("PAGER_RECORD");
  if (path == nullptr) return;
  std::string line = std::to_string(getpid()) + " " + call + " " + fields_of(extension) + "\n";
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

void tell_count(int32 count, BMessage* extension) {
  if (count > 0 && extension != nullptr) extension->AddInt32("/documentCount", count);
}

void write_bitmap(BPositionIO* destination, int32 width, int32 height, uint8 blue, uint8 green) {
  TranslatorBitmap header;
  header.magic = B_TRANSLATOR_BITMAP;
  header.bounds = BRect(0, 0, (float)width - 1, (float)height - 1);
  header.rowBytes = (uint32)width * 4;
  header.colors = B_RGB32;
  header.dataSize = (uint32)(width * height * 4);
  swap_data(B_INT32_TYPE, &header.magic, sizeof(header.magic), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_RECT_TYPE, &header.bounds, sizeof(header.bounds), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.rowBytes, sizeof(header.rowBytes), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.colors, sizeof(header.colors), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.dataSize, sizeof(header.dataSize), B_SWAP_HOST_TO_BENDIAN);
  destination->Write(&header, sizeof(header));
  std::vector<uint8> pixels((size_t)width * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = blue;
    pixels[i + 1] = green;
    pixels[i + 2] = kRed;
    pixels[i + 3] = 0xFF;
  }
  destination->Write(pixels.data(), pixels.size());
}

// The page's size in pixels: fitted into the rectangle asked for, keeping its aspect, or at
// the resolution asked for.
void page_size(const BMessage* extension, int32* width, int32* height) {
  BRect fit;
  float resolution = kPointsPerInch;
  if (extension != nullptr && extension->FindRect("bits/Rect", &fit) == B_OK) {
    float scale = fminf((fit.Width() + 1) / kPageWidth, (fit.Height() + 1) / kPageHeight);
    *width = (int32)fmaxf(1, floorf(kPageWidth * scale));
    *height = (int32)fmaxf(1, floorf(kPageHeight * scale));
    return;
  }
  if (extension != nullptr) extension->FindFloat("bits/resolution", &resolution);
  *width = (int32)ceilf(kPageWidth * resolution / kPointsPerInch);
  *height = (int32)ceilf(kPageHeight * resolution / kPointsPerInch);
}

status_t translate_document(BPositionIO* source, BMessage* extension, uint32 outType,
                            BPositionIO* destination) {
  int32 count = page_count(source);
  if (outType == 'EPS ') {
    char copy[64];
    ssize_t got = source->ReadAt(0, copy, sizeof(copy));
    if (got > 0) destination->Write(copy, (size_t)got);
    return B_OK;
  }
  int32 page = 1;
  if (extension != nullptr) extension->FindInt32("/documentIndex", &page);
  if (page < 1 || (count > 0 && page > count)) {
    fprintf(stderr, "Pager: there is no page %d of %d\n", (int)page, (int)count);
    return B_BAD_INDEX;
  }
  int32 width, height;
  page_size(extension, &width, &height);
  write_bitmap(destination, width, height, (uint8)page, (uint8)count);
  if (!count_untold(source)) tell_count(count, extension);
  return B_OK;
}

}  // namespace

extern "C" {

_EXPORT extern const char translatorName[] = "Pager";
_EXPORT extern const char translatorInfo[] = "An add-on that only the host's tests load";
_EXPORT extern const int32 translatorVersion = 100;
_EXPORT extern const translation_format inputFormats[] = {
    {'EPS ', B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "application/x-pages", "Pages"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Pictures"},
    {0, 0, 0, 0, "", ""},
};
_EXPORT extern const translation_format outputFormats[] = {
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Pictures"},
    {0, 0, 0, 0, "", ""},
};

_EXPORT status_t Identify(BPositionIO* source, const translation_format*, BMessage* extension,
                          translator_info* info, uint32) {
  record("Identify", extension);
  int32 count = page_count(source);
  if (count >= 0) {
    info->type = 'EPS ';
    strcpy(info->name, "Pager document");
    strcpy(info->MIME, "application/x-pages");
    tell_count(count, extension);
  } else if (begins(source, kPicture)) {
    info->type = B_TRANSLATOR_BITMAP;
    strcpy(info->name, "Pager picture");
    strcpy(info->MIME, "image/x-be-bitmap");
  } else {
    return B_NO_TRANSLATOR;
  }
  info->group = B_TRANSLATOR_BITMAP;
  return B_OK;
}

_EXPORT status_t Translate(BPositionIO* source, const translator_info*, BMessage* extension,
                           uint32 outType, BPositionIO* destination) {
  record("Translate", extension);
  if (page_count(source) >= 0) return translate_document(source, extension, outType, destination);
  if (outType != 0 && outType != B_TRANSLATOR_BITMAP) return B_NO_TRANSLATOR;
  if (begins(source, kCrash) || begins(source, kHang)) {
    destination->Write("partial", 7);
    if (begins(source, kCrash)) kill(getpid(), SIGKILL);
    sleep(kHangSeconds);
    return B_ERROR;
  }
  if (!begins(source, kPicture)) return B_NO_TRANSLATOR;
  write_bitmap(destination, kPictureSide, kPictureSide, 0x80, 0x80);
  return B_OK;
}

_EXPORT status_t MakeConfig(BMessage*, BView**, BRect*) { return B_ERROR; }
}
