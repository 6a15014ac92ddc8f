#include "render/read_eps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <new>

#include <Bitmap.h>

#include "render/bounding_box.h"
#include "render/conversion_state.h"
#include "render/device_arguments.h"
#include "render/gs_binding.h"
#include "render/gsdll_callback.h"
#include "render/interpreter_lock.h"
#include "render/ps_view.h"
#include "settings/settings_store.h"
#include "translator/bitmap_header.h"

namespace {

constexpr int kRenderResolution = 96;
constexpr uint32 kFeedPiece = 32767;

// Ends the interpreter instance on every way out once it has started.
class RunningInstance {
 public:
  ~RunningInstance() { End(); }
  void End() {
    if (!fRunning) return;
    fRunning = false;
    s_gsdll_exit();
  }

 private:
  bool fRunning = true;
};

// The view and the locked bitmap of one conversion, released on every way out.
class Canvas {
 public:
  ~Canvas() { Release(); }

  status_t Create(BRect frame) {
    g_view = new (std::nothrow) PSView(frame);
    fBitmap = new (std::nothrow) BBitmap(frame, B_RGB32, true);
    if (g_view == nullptr || fBitmap == nullptr) return B_NO_MEMORY;
    if (fBitmap->InitCheck() != B_OK) return fBitmap->InitCheck();
    fBitmap->Lock();
    fBitmap->AddChild(g_view);
    return B_OK;
  }

  void DropView() {
    if (g_view == nullptr) return;
    if (fBitmap != nullptr) fBitmap->RemoveChild(g_view);
    delete g_view;
    g_view = nullptr;
  }

  void Release() {
    DropView();
    if (fBitmap == nullptr) return;
    if (fBitmap->IsLocked()) fBitmap->Unlock();
    delete fBitmap;
    fBitmap = nullptr;
  }

  BBitmap* Bitmap() const { return fBitmap; }

 private:
  BBitmap* fBitmap = nullptr;
};

// The document and its buffer, freed on every way out.
class Document {
 public:
  ~Document() { free(fBytes); }
  void Free() {
    free(fBytes);
    fBytes = nullptr;
  }
  uint8* fBytes = nullptr;
  uint32 fLength = 0;  // as measured
  uint32 fRead = 0;  // as read, the part that is fed
};

struct Picture {
  int32 width;
  int32 height;
  uint32 dataSize;
};

// The picture the box gives, or a message and B_ERROR when it gives none that can be made.
status_t picture_of(BRect box, Picture* picture) {
  if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
      !std::isfinite(box.bottom)) {
    fprintf(stderr, "Orvent: Bounding box is not made of finite numbers\n");
    return B_ERROR;
  }
  double width = std::ceil((double)(box.right - box.left)) + 1;
  double height = std::ceil((double)(box.bottom - box.top)) + 1;
  if (!(width >= 1 && height >= 1)) {
    fprintf(stderr, "Orvent: Bounding box gives no picture (%.0f by %.0f pixels)\n", width,
            height);
    return B_ERROR;
  }
  if (width * height * 4 > (double)UINT32_MAX) {
    fprintf(stderr, "Orvent: Picture of %.0f by %.0f pixels is too large\n", width, height);
    return B_ERROR;
  }
  picture->width = (int32)width;
  picture->height = (int32)height;
  picture->dataSize = (uint32)(4 * width * height);
  return B_OK;
}

status_t measure_document(BPositionIO* source, Document* document) {
  off_t end = source->Seek(0, SEEK_END);
  if (end < 0) {
    fprintf(stderr, "Orvent: Couldn't find the length of the document (%ld)\n", (long)end);
    return (status_t)end;
  }
  if ((uint64)end > UINT32_MAX) {
    fprintf(stderr, "Orvent: Document of %lld bytes is too large\n", (long long)end);
    return B_ERROR;
  }
  document->fLength = (uint32)end;
  return B_OK;
}

status_t read_document(BPositionIO* source, Document* document) {
  source->Seek(0, SEEK_SET);
  document->fBytes = static_cast<uint8*>(malloc(document->fLength > 0 ? document->fLength : 1));
  if (document->fBytes == nullptr) {
    fprintf(stderr, "Orvent: Couldn't allocate %ld bytes!\n", (long)document->fLength);
    return B_NO_MEMORY;
  }
  ssize_t n = source->Read(document->fBytes, document->fLength);
  if (n != (ssize_t)document->fLength)
    fprintf(stderr, "Orvent: Error reading EPS data - truncated file?");
  // Only what was read is the document.
  document->fRead = n > 0 ? (uint32)n : 0;
  return B_OK;
}

void feed_translation(BRect box) {
  char line[128];
  int length = snprintf(line, sizeof(line), "%f %f translate\n", -(double)box.left,
                        (double)box.top);
  if (length > 0 && length < (int)sizeof(line)) s_gsdll_execute_cont(line, length);
}

void feed_document(const Document& document) {
  for (uint32 offset = 0; offset < document.fRead; offset += kFeedPiece) {
    uint32 piece = document.fRead - offset < kFeedPiece ? document.fRead - offset : kFeedPiece;
    s_gsdll_execute_cont(reinterpret_cast<const char*>(document.fBytes) + offset, (int)piece);
  }
}

// What the end of the feed says about the conversion: a document's own errors leave what it
// drew, but an interpreter that was stopped or lost leaves nothing to trust.
status_t feed_result(int ended) {
  if (ended == GSDLL_TIMED_OUT) {
    fprintf(stderr, "Orvent: The document ran past the time limit and was stopped\n");
    return B_TIMED_OUT;
  }
  if (ended == GSDLL_FATAL) {
    fprintf(stderr, "Orvent: The interpreter stopped before the end of the document\n");
    return B_ERROR;
  }
  return B_OK;
}

// A whole pixel at a time, which the compiler turns into wide stores.
void make_opaque(BBitmap* bitmap, const Picture& picture) {
  const uint8 opaque[4] = {0, 0, 0, 255};
  uint32 alpha;
  memcpy(&alpha, opaque, sizeof(alpha));
  uint32* pixels = static_cast<uint32*>(bitmap->Bits());
  size_t count = (size_t)picture.width * (size_t)picture.height;
  for (size_t i = 0; i < count; i++) pixels[i] |= alpha;
}

status_t write_bitmap_stream(BPositionIO* destination, BBitmap* bitmap, const Picture& picture) {
  TranslatorBitmap header;
  header.magic = B_TRANSLATOR_BITMAP;
  header.bounds = g_frame;
  header.rowBytes = 4 * (uint32)picture.width;
  header.colors = B_RGB32;
  header.dataSize = picture.dataSize;
  bitmap_header_to_stream(&header);

  status_t status = destination->SetSize(kBitmapHeaderSize + (off_t)picture.dataSize);
  if (status < 0) {
    fprintf(stderr, "Zivorud: SetSize returns %ld\n", (long)status);
    return status;
  }
  ssize_t written = destination->Write(&header, kBitmapHeaderSize);
  if (written < 0) {
    fprintf(stderr, "Orvent: Write (header) returns %ld\n", (long)written);
    return (status_t)written;
  }
  written = destination->Write(bitmap->Bits(), picture.dataSize);
  if (written < 0) {
    fprintf(stderr, "Orvent: Write (data) returns %ld\n", (long)written);
    return (status_t)written;
  }
  return B_OK;
}

// From a running instance to the written stream.
status_t render(BPositionIO* source, BPositionIO* destination, RunningInstance* instance) {
  if (g_h == 0 || g_w == 0) {
    fprintf(stderr, "Orvent: Couldn't find image size\n");
    return B_ERROR;
  }
  g_frame = BRect(0, 0, g_w - 1, g_h - 1);
  source->Seek(0, SEEK_SET);
  BRect box = get_bounding_box();
  Document document;
  if (status_t status = measure_document(source, &document); status != B_OK) return status;
  Picture picture;
  if (status_t status = picture_of(box, &picture); status != B_OK) return status;
  g_frame = BRect(0, 0, picture.width - 1, picture.height - 1);

  Canvas canvas;
  if (status_t status = canvas.Create(g_frame); status != B_OK) {
    fprintf(stderr, "Orvent: Couldn't create a bitmap of %ld by %ld pixels\n",
            (long)picture.width, (long)picture.height);
    return status < 0 ? status : B_ERROR;
  }
  s_gsdll_execute_begin();
  if (status_t status = read_document(source, &document); status != B_OK) {
    s_gsdll_execute_end();
    instance->End();
    return status;
  }
  feed_translation(box);
  g_drawn = false;
  feed_document(document);
  int ended = s_gsdll_execute_end();
  instance->End();
  if (status_t status = feed_result(ended); status != B_OK) return status;

  canvas.DropView();
  document.Free();
  make_opaque(canvas.Bitmap(), picture);
  return write_bitmap_stream(destination, canvas.Bitmap(), picture);
}

}  // namespace

const char* device_argument(int32 resample, int32 text_only) {
  if (resample == 0) return "-sDEVICE=beos";
  if (resample == 2) return text_only != 0 ? "-sDEVICE=bealpht2" : "-sDEVICE=bealpha2";
  return text_only != 0 ? "-sDEVICE=bealpht4" : "-sDEVICE=bealpha4";
}

status_t ReadEPS(BPositionIO* source, BPositionIO* destination) {
  InterpreterLock hold;
  int32 resample;
  int32 text_only;
  {
    BAutolock settings(g_settings_lock);
    resample = g_settings.resample;
    text_only = g_settings.text_only;
  }
  InterpreterArguments arguments;
  build_interpreter_arguments(&arguments, device_argument(resample, text_only),
                              kRenderResolution);
  g_in = source;
  g_out = destination;
  g_w = g_h = 0;
  g_ty = g_by = 0;
  int result = s_gsdll_init(gsdll_callback, nullptr, kInterpreterArgumentCount, arguments.argv);
  if (result != 0) {
    fprintf(stderr, "Orvent: Can't initialize GhostScript! (err = %ld)\n", (long)result);
    return B_ERROR;
  }
  RunningInstance instance;
  return render(source, destination, &instance);
}
