/*
 * Loads the adapter library, runs documents through it and turns what comes out into RGB images
 * that can be compared with Ghostscript's own rendering. init_device hands recording_callback to
 * the adapter; convert and convert_file then begin a document, send its first line, arm the
 * recording and pass the rest, and the callback copies the device when a page or sync arrives.
 * What the callback learns goes into one thread-local Recording, so a test resets it before a run
 * and reads it on the thread that ran the conversion.
 */
#include "adapter_harness.h"

#include "gsdll/sandbox_layers.h"

#include <ctype.h>
#include <dirent.h>
#include <dlfcn.h>
#include <string.h>

#include <algorithm>

#include "support/test_support.h"

namespace adapter_test {

namespace {

// Each thread's own: a thread's conversion calls back on that thread.
thread_local Recording s_recording;

// A failure is returned as text in `error`, for the tests to assert on. The library is not closed
// after a successful load, so the pointers stay good for the life of the process.
Adapter load_adapter() {
  Adapter loaded;
  std::string path = orvent_test::build_dir() + "/lib/libgs.so";
  // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at some later call.
  void* image = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (image == nullptr) {
    loaded.error = dlerror();
    return loaded;
  }
  struct Entry {
    const char* name;
    void** pointer;
  } entries[] = {
      {"gsdll_revision", (void**)&loaded.revision},
      {"gsdll_init", (void**)&loaded.init},
      {"gsdll_execute_begin", (void**)&loaded.begin},
      {"gsdll_execute_cont", (void**)&loaded.cont},
      {"gsdll_execute_file", (void**)&loaded.file},
      {"gsdll_execute_end", (void**)&loaded.end},
      {"gsdll_exit", (void**)&loaded.exit},
      {"gsdll_lock_device", (void**)&loaded.lock},
      {"gsdll_draw", (void**)&loaded.draw},
      {"gsdll_sandbox", (void**)&loaded.sandbox},
  };
  for (Entry& entry : entries) {
    *entry.pointer = dlsym(image, entry.name);
    // Appended, so that one run names every missing entry point.
    if (*entry.pointer == nullptr) loaded.error += std::string(entry.name) + " is missing; ";
  }
  return loaded;
}

// The add-on's draw: the whole device at the size it has now, through a view on a locked
// bitmap.
void take_snapshot(Recording* recording) {
  // BRect edges are inclusive: a device 612 pixels wide spans 0 to 611.
  const BRect frame(0, 0, recording->width - 1, recording->height - 1);
  auto bitmap = std::make_unique<BBitmap>(frame, B_RGB32, true);
  BView* view = new BView(frame, "snapshot", B_FOLLOW_ALL, B_WILL_DRAW);
  bitmap->Lock();
  bitmap->AddChild(view);
  adapter().lock(recording->device, 1);
  adapter().draw(recording->device, view, frame, frame);
  adapter().lock(recording->device, 0);
  // Detached first, because a bitmap deletes the views still attached to it; once removed, the
  // view is this function's to delete.
  bitmap->RemoveChild(view);
  bitmap->Unlock();
  delete view;
  // A snapshot that is set is also the mark that stops the callback from taking another.
  recording->snapshot = std::move(bitmap);
}

// The next number of a PPM header, past white space and comments.
bool ppm_number(const std::string& bytes, size_t* at, int* value) {
  while (*at < bytes.size()) {
    // Stops at the newline, which the next round skips as white space.
    if (bytes[*at] == '#') {
      while (*at < bytes.size() && bytes[*at] != '\n') ++*at;
    } else if (isspace((unsigned char)bytes[*at])) {
      ++*at;
    } else {
      break;
    }
  }
  size_t start = *at;
  // Digits are taken only while the number is below 100000, so it ends at 999999 at most and fits
  // an int however long the run of digits is.
  long number = 0;
  while (*at < bytes.size() && isdigit((unsigned char)bytes[*at]) && number < 100000)
    number = number * 10 + (bytes[(*at)++] - '0');
  *value = (int)number;
  return *at > start;
}

// `image` is written only once the header and the length have been checked, so a failed read
// leaves it as it was.
bool read_ppm(const std::string& bytes, Image* image) {
  size_t at = 2;
  int width, height, maxval;
  if (bytes.compare(0, 2, "P6") != 0 || !ppm_number(bytes, &at, &width) ||
      !ppm_number(bytes, &at, &height) || !ppm_number(bytes, &at, &maxval) || maxval != 255 ||
      width <= 0 || height <= 0)
    return false;
  size_t start = at + 1;  // one white space character ends the header
  // Widened before multiplying, since the product of two header numbers can exceed an int.
  size_t length = (size_t)width * height * 3;
  if (bytes.size() < start + length) return false;
  image->width = width;
  image->height = height;
  image->rgb.assign(bytes.begin() + (long)start, bytes.begin() + (long)(start + length));
  return true;
}

}  // namespace

// A function-local static: the first call loads the library, and calls from several threads at
// once still load it only once.
const Adapter& adapter() {
  static const Adapter loaded = load_adapter();
  return loaded;
}

int Recording::Count(int message) const {
  return (int)std::count_if(events.begin(), events.end(),
                            [&](const Event& e) { return e.message == message; });
}

int Recording::Count(int message, unsigned long count) const {
  return (int)std::count_if(events.begin(), events.end(), [&](const Event& e) {
    return e.message == message && e.count == count;
  });
}

int Recording::First(int message) const {
  for (size_t i = 0; i < events.size(); i++)
    if (events[i].message == message) return (int)i;
  return -1;
}

Recording& recording() { return s_recording; }

bool square_drawn(const Recording& r) {
  if (r.snapshot == nullptr) return false;
  const uint8_t* bits = static_cast<const uint8_t*>(r.snapshot->Bits());
  // Rows run downwards from the top, so a point 50 up from the bottom of a 792-row page is in row
  // 741. This one pixel, inside the 100 by 100 square, stands for the whole square; its fourth
  // byte is not looked at.
  const uint8_t* pixel = bits + (size_t)(791 - 50) * r.snapshot->BytesPerRow() + 50 * 4;
  return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

void reset_recording() { s_recording = Recording(); }

int recording_callback(int message, char* str, unsigned long count) {
  Recording& r = s_recording;
  // The event keeps the pointer, not the text behind it. Text needed after the call is read from
  // `output`.
  r.events.push_back({message, str, count});
  switch (message) {
    case GSDLL_STDIN: {
      r.stdinRequests++;
      // Gives at most what was asked for and drops it from the reply, so a long reply goes out
      // over several requests and a used-up one answers 0.
      size_t n = std::min<size_t>(count, r.stdinReply.size());
      memcpy(str, r.stdinReply.data(), n);
      r.stdinReply.erase(0, n);
      return (int)n;
    }
    case GSDLL_STDOUT:
      r.output.append(str, count);
      return (int)count;
    case GSDLL_DEVICE:
      // A count of 0 leaves the old handle in place, so a test can still name a device that has
      // closed.
      if (count != 0) r.device = str;
      return 0;
    case GSDLL_SIZE:
      // Width is in the low 16 bits and height in the next 16.
      r.width = (int)(count & 0xFFFF);
      r.height = (int)(count >> 16 & 0xFFFF);
      return 0;
    case GSDLL_PAGE: {
      r.pages.push_back(count);
      // With lastPageWanted 2, page 1 is answered 0 and page 2 is answered 1; with 0, no page is
      // answered 1.
      int enough = r.lastPageWanted > 0 && count == (unsigned long)r.lastPageWanted ? 1 : 0;
      // Another page than the chosen one is not copied, but still gets its proper answer.
      if (r.snapshotPage > 0 && count != (unsigned long)r.snapshotPage) return enough;
      if (r.armed && r.snapshot == nullptr && r.device != nullptr) take_snapshot(&r);
      return enough;
    }
    case GSDLL_SYNC:
      // A chosen page rules this out: a copy at a sync would take the one snapshot before that
      // page arrived.
      if (r.armed && r.snapshot == nullptr && r.device != nullptr && r.snapshotPage == 0)
        take_snapshot(&r);
      return 0;
    default:
      return 0;
  }
}

bool workers_have_own_temporary_space() {
  uint32_t applied = 0, refused = 0;
  // An entry point that is missing or answers non-zero counts as no private space.
  return adapter().sandbox != nullptr && adapter().sandbox(&applied, &refused) == 0 &&
         (applied & gsdll::kPrivateTmpfs) != 0;
}

SystemArguments::SystemArguments(const std::string& device, int resolution,
                                 const std::vector<std::string>& request) {
  std::string x = "-dDEVICEXRESOLUTION=" + std::to_string(resolution) + "     ";
  std::string y = "-dDEVICEYRESOLUTION=" + std::to_string(resolution) + "     ";
  fStrings = {"gs", device, x, y, "-dNOPAUSE", "-dSAFER", "-q"};
  fStrings.insert(fStrings.end(), request.begin(), request.end());
  // The pointers are taken only when fStrings is complete, because growing the vector could move
  // the strings and leave earlier pointers dangling.
  for (std::string& argument : fStrings) fPointers.push_back(argument.data());
  // Ends the vector as a C argv ends; argc() counts fStrings and so leaves it out.
  fPointers.push_back(nullptr);
}

int init_device(const std::string& deviceArgument, int resolution,
                const std::vector<std::string>& request) {
  // The strings live only until this function returns, so they cover the init call and nothing
  // after it.
  SystemArguments arguments(deviceArgument, resolution, request);
  return adapter().init(recording_callback, nullptr, arguments.argc(), arguments.argv());
}

Conversion convert(const std::string& firstLine, const std::string& document, size_t piece) {
  Conversion result;
  result.begin = adapter().begin();
  adapter().cont(firstLine.data(), (int)firstLine.size());
  s_recording.armed = true;
  // `piece` must not be 0, or the offset would never advance. 70000 bytes go as 32767, 32767 and
  // 4466. A piece that is refused does not stop the later ones; its result is kept for the test.
  for (size_t offset = 0; offset < document.size(); offset += piece) {
    size_t length = std::min(piece, document.size() - offset);
    result.pieces.push_back(adapter().cont(document.data() + offset, (int)length));
  }
  result.end = adapter().end();
  return result;
}

FileConversion convert_file(const std::string& firstLine, int fd) {
  FileConversion result;
  result.begin = adapter().begin();
  adapter().cont(firstLine.data(), (int)firstLine.size());
  s_recording.armed = true;
  result.file = adapter().file(fd);
  // After a refusal the document is still open, so the caller can feed it as bytes and end it
  // itself; `end` then stays 0 here.
  if (result.file != GSDLL_OUT_OF_ORDER) result.end = adapter().end();
  return result;
}

bool Image::Blank() const {
  // An image without pixels is blank too, so Valid() has to be asked separately.
  return std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 255; });
}

Image reference_rendering(const std::string& file, const std::string& scratchDir, int page) {
  std::string out = scratchDir + "/reference.ppm";
  orvent_test::ProgramResult run = orvent_test::run_program(
      {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72",
       "-sPAPERSIZE=letter", "-dFirstPage=" + std::to_string(page),
       "-dLastPage=" + std::to_string(page), "-o", out, file});
  Image image;
  // If the run or the read fails, the image returned is the empty one, for which Valid() is false.
  if (run.status == 0) read_ppm(orvent_test::read_file(out), &image);
  return image;
}

Image image_of(const BBitmap& bitmap) {
  Image image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  image.rgb.resize((size_t)image.width * image.height * 3);
  const uint8_t* bits = static_cast<const uint8_t*>(bitmap.Bits());
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) {
      // Rows are found by BytesPerRow, which may be more than four bytes times the width.
      const uint8_t* pixel = bits + (size_t)y * bitmap.BytesPerRow() + (size_t)x * 4;
      uint8_t* rgb = &image.rgb[((size_t)y * image.width + x) * 3];
      // The bitmap holds blue, green, red; the image holds red, green, blue.
      rgb[0] = pixel[2];
      rgb[1] = pixel[1];
      rgb[2] = pixel[0];
    }
  return image;
}

Difference compare(const Image& image, const Image& reference, int dx, int dy, int tolerance) {
  Difference result;
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) {
      // With dx = 1, column 10 of the image is held against column 9 of the reference, and column
      // 0 has no partner and is skipped.
      int rx = x - dx, ry = y - dy;
      if (rx < 0 || ry < 0 || rx >= reference.width || ry >= reference.height) continue;
      const uint8_t* a = &image.rgb[((size_t)y * image.width + x) * 3];
      const uint8_t* b = &reference.rgb[((size_t)ry * reference.width + rx) * 3];
      int worst = 0;
      for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs((int)a[c] - (int)b[c]));
      // Counts the overlap only. Without any overlap nothing is beyond tolerance either, so
      // `compared` shows whether the result means anything.
      result.compared++;
      result.largest = std::max(result.largest, worst);
      if (worst > tolerance) result.beyondTolerance++;
    }
  return result;
}

}  // namespace adapter_test
