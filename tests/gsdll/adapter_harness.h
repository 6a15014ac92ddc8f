// Drives the Ghostscript adapter (build/lib/libgs.so) as the add-on does: loaded with dlopen,
// its nine entry points looked up by name, and a callback that records what it is told and
// copies the device once, at the first page or sync after a document began.
#ifndef ORVENT_TESTS_GSDLL_ADAPTER_HARNESS_H
#define ORVENT_TESTS_GSDLL_ADAPTER_HARNESS_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <View.h>

#include "gsdll/gsdll.h"
#include "support/test_support.h"

namespace adapter_test {

struct Adapter {
  PFN_gsdll_revision revision = nullptr;
  PFN_gsdll_init init = nullptr;
  PFN_gsdll_execute_begin begin = nullptr;
  PFN_gsdll_execute_cont cont = nullptr;
  PFN_gsdll_execute_file file = nullptr;
  PFN_gsdll_execute_end end = nullptr;
  PFN_gsdll_exit exit = nullptr;
  PFN_gsdll_lock_device lock = nullptr;
  PFN_gsdll_draw draw = nullptr;
  PFN_gsdll_sandbox sandbox = nullptr;
  std::string error;  // why the library could not be loaded, or ""
};

// Loaded once per process.
const Adapter& adapter();

// Whether the adapter's workers keep their temporary files on a tmpfs of their own, in
// namespaces of their own, rather than in a directory under the host's TMPDIR.
bool workers_have_own_temporary_space();

struct Event {
  int message;
  char* str;
  unsigned long count;
};

// What the callback saw since the last reset.
struct Recording {
  std::vector<Event> events;
  std::string output;      // GSDLL_STDOUT text
  std::string stdinReply;  // handed out to GSDLL_STDIN requests, then nothing
  int stdinRequests = 0;
  char* device = nullptr;  // as the last GSDLL_DEVICE with a count other than 0 told
  int width = 0, height = 0;  // as the last GSDLL_SIZE told
  // The device copied at the first GSDLL_PAGE or GSDLL_SYNC while armed; or, where
  // snapshotPage is set, at the page the callback hears that number for.
  bool armed = false;
  int snapshotPage = 0;
  std::unique_ptr<BBitmap> snapshot;
  // The numbers GSDLL_PAGE told, in turn.
  std::vector<unsigned long> pages;
  // The page after which no later one is wanted (the callback answers non-zero), or 0.
  int lastPageWanted = 0;

  int Count(int message) const;
  int Count(int message, unsigned long count) const;
  // The position of the first event of that message, or -1.
  int First(int message) const;
};

Recording& recording();

// A black square in the bottom-left corner of the page.
constexpr char kSquare[] = "%!\n0 0 100 100 rectfill\n";
// Whether the recording's snapshot shows it: the square's pixels black on the device.
bool square_drawn(const Recording& r);
void reset_recording();
int recording_callback(int message, char* str, unsigned long count);

// The system's argument vector for a device argument such as "-sDEVICE=beos", and what the
// conversion asks beyond it ("-dFirstPage=2", "-r150"...).
class SystemArguments {
 public:
  explicit SystemArguments(const std::string& device, int resolution = 96,
                           const std::vector<std::string>& request = {});
  int argc() const { return (int)fStrings.size(); }
  char** argv() { return fPointers.data(); }

 private:
  std::vector<std::string> fStrings;
  std::vector<char*> fPointers;
};

int init_device(const std::string& deviceArgument, int resolution = 96,
                const std::vector<std::string>& request = {});

struct Conversion {
  int begin = 0;
  std::vector<int> pieces;  // the result of each execute_cont after the first line
  int end = 0;
};

// Begin, the first line, the document in pieces of at most 32767 bytes, end. The recording
// is armed after the first line, as the system clears its drawn flag there.
Conversion convert(const std::string& firstLine, const std::string& document,
                   size_t piece = 32767);

// Begin, the first line, then the document as the file open at `fd`; end unless the file
// was refused. `file` is execute_file's answer.
struct FileConversion {
  int begin = 0;
  int file = 0;
  int end = 0;
};
FileConversion convert_file(const std::string& firstLine, int fd);

// An RGB picture, for comparisons with Ghostscript's own command line.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool Valid() const { return width > 0 && height > 0; }
  bool Blank() const;  // white everywhere
};

// `gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sPAPERSIZE=letter -o OUT FILE`, on
// one page, the first unless another is given.
Image reference_rendering(const std::string& file, const std::string& scratchDir, int page = 1);
Image image_of(const BBitmap& bitmap);

struct Difference {
  long compared = 0;
  long beyondTolerance = 0;  // pixels with a channel further off than the tolerance
  int largest = 0;
};

// Compares `image` with `reference` moved by (dx, dy) pixels, where both have pixels.
Difference compare(const Image& image, const Image& reference, int dx, int dy, int tolerance);

// Entries of a directory other than "." and "..".
using orvent_test::directory_entries;

}  // namespace adapter_test

#endif
