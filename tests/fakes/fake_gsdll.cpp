/*
 * Plays the Ghostscript library behind the gsdll entry points, so a caller's handling of
 * callbacks, pages and drawing can run without an interpreter. One static record holds all the
 * state: gsdll_init stores the callback and works out the page size, gsdll_execute_cont gathers
 * the bytes fed, and gsdll_execute_end plays a comma-separated script of messages through that
 * callback. gsdll_init must therefore succeed before gsdll_execute_end. Pixels are computed only
 * when gsdll_draw copies them to a view.
 */
#include "tests/fakes/fake_gsdll.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <View.h>

#include "gsdll/gsdll.h"

namespace {

constexpr const char* kAllDevices = "beos,bealpha4,bealpha2,bealpht2,bealpht4";

// The flag is kept apart from the value so that a configured empty string still counts: empty
// messages mean an empty script, not the default page.
struct Setting {
  bool set = false;
  std::string value;
};

// Outlives gsdll_exit, so settings and log carry over from one run to the next until
// fake_gsdll_reset. Its address doubles as the device handle.
struct Fake {
  Setting devices, size, messages;
  std::string log;
  std::string fed;
  GSDLL_CALLBACK callback = nullptr;
  int width = 0, height = 0;
  bool running = false;
  int endResult = 0;
  bool lastPageTaken = false;
} s_fake;

std::string setting(const Setting& chosen, const char* env, const char* fallback) {
  if (chosen.set) return chosen.value;
  const char* value = getenv(env);
  return value != nullptr ? value : fallback;
}

// Empty parts are dropped, and no message can hold a comma: "say=a,b" becomes "say=a" and "b".
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The file is opened and closed for each line, so what was recorded survives a later crash.
// fake_gsdll_reset does not empty it.
void record(const std::string& line) {
  s_fake.log += line + "\n";
  if (const char* path = getenv("FAKE_GSDLL_LOG")) {
    if (FILE* file = fopen(path, "a")) {
      fprintf(file, "%s\n", line.c_str());
      fclose(file);
    }
  }
}

std::string device_of(int argc, char* argv[]) {
  for (int i = 0; i < argc; i++)
    if (argv[i] != nullptr && strncmp(argv[i], "-sDEVICE=", 9) == 0) return argv[i] + 9;
  return "";
}

// The pattern is made a row at a time as it is drawn, so a device of any size costs nothing.
char* device_handle() { return reinterpret_cast<char*>(&s_fake); }

void report_size() {
  // Width takes the low 16 bits and height the bits above, so 612x792 is sent as 51905124. A width
  // of 65536 or more would spill into the height.
  s_fake.callback(GSDLL_SIZE, nullptr, (unsigned long)(s_fake.width | s_fake.height << 16));
}

void send(const std::string& message) {
  if (message.rfind("result=", 0) == 0) {
    s_fake.endResult = atoi(message.c_str() + 7);
  } else if (message.rfind("size=", 0) == 0) {
    sscanf(message.c_str() + 5, "%dx%d", &s_fake.width, &s_fake.height);
    report_size();
  } else if (message.rfind("pages=", 0) == 0) {
    s_fake.callback(GSDLL_DOCUMENT_PAGES, nullptr, (unsigned long)atol(message.c_str() + 6));
  } else if (message.rfind("say=", 0) == 0) {
    std::string line = message.substr(4) + "\n";
    s_fake.callback(GSDLL_STDOUT, line.data(), line.size());
  } else if (message == "page") {
    // A nonzero answer ends the script: with "result=-5,page,sync" the sync is not sent, and
    // gsdll_execute_end returns 0 instead of -5.
    if (s_fake.callback(GSDLL_PAGE, device_handle(), 0) != 0) {
      record("page taken as the last");
      s_fake.lastPageTaken = true;
    }
  } else if (message == "page-and-on") {
    // A library that runs on past the page, whatever the answer says.
    s_fake.callback(GSDLL_PAGE, device_handle(), 0);
  } else if (message == "sync") {
    s_fake.callback(GSDLL_SYNC, device_handle(), 0);
  } else if (message == "poll") {
    s_fake.callback(GSDLL_POLL, nullptr, 0);
  } else if (message == "stdin") {
    char buffer[16] = {};
    int n = s_fake.callback(GSDLL_STDIN, buffer, sizeof(buffer));
    std::string answer;
    // Bounded by the buffer as well as by the answer, since the callback may claim more than 16
    // bytes. The cast logs a byte of 200 as 200, not -56.
    for (int i = 0; i < n && i < (int)sizeof(buffer); i++) answer += std::to_string((int)(uint8_t)buffer[i]) + " ";
    record("stdin answered " + std::to_string(n) + ": " + answer);
  } else {
    // Other text is sent as a bare message number; a word that is no number becomes 0.
    s_fake.callback(atoi(message.c_str()), nullptr, 0);
  }
}

}  // namespace

extern "C" {

// A null argument leaves its setting as it was.
void fake_gsdll_configure(const char* devices, const char* size, const char* messages) {
  if (devices != nullptr) s_fake.devices = {true, devices};
  if (size != nullptr) s_fake.size = {true, size};
  if (messages != nullptr) s_fake.messages = {true, messages};
}

void fake_gsdll_reset() {
  s_fake.devices = s_fake.size = s_fake.messages = Setting();
  s_fake.log.clear();
  s_fake.fed.clear();
}

const char* fake_gsdll_log() { return s_fake.log.c_str(); }

// The bytes may include zeros, so the length is needed. The pointer holds only until the next
// feed, init or reset.
const char* fake_gsdll_fed(uint32_t* length) {
  if (length != nullptr) *length = (uint32_t)s_fake.fed.size();
  return s_fake.fed.data();
}

int gsdll_revision(const char** product, const char** copyright, long* revision,
                   long* revisiondate) {
  if (product) *product = "Fake Ghostscript";
  if (copyright) *copyright = "none";
  if (revision) *revision = 0;
  if (revisiondate) *revisiondate = 0;
  return 0;
}

int gsdll_init(GSDLL_CALLBACK callback, void*, int argc, char* argv[]) {
  std::string line = "init";
  for (int i = 0; i < argc; i++) line += std::string(" ") + argv[i];
  record(line);
  std::vector<std::string> devices = split(setting(s_fake.devices, "FAKE_GSDLL_DEVICES", kAllDevices));
  // Refusal comes before anything is stored, so no callback is made and an earlier run's fed bytes
  // stay. A missing device argument gives an empty name, which split never yields.
  if (std::find(devices.begin(), devices.end(), device_of(argc, argv)) == devices.end()) {
    record("init failed");
    return kFakeInitFailure;
  }
  s_fake.callback = callback;
  s_fake.fed.clear();
  std::string size = setting(s_fake.size, "FAKE_GSDLL_SIZE", "612x792");
  s_fake.width = s_fake.height = 0;
  if (size != "none") sscanf(size.c_str(), "%dx%d", &s_fake.width, &s_fake.height);
  // A page fitted into a rectangle, as the adapter fits it, unless a test gave its size.
  bool sizeGiven = s_fake.size.set || getenv("FAKE_GSDLL_SIZE") != nullptr;
  int fitWidth = 0, fitHeight = 0;
  for (int i = 0; i < argc; i++)
    if (argv[i] != nullptr && sscanf(argv[i], "-g%dx%d", &fitWidth, &fitHeight) == 2) break;
  if (!sizeGiven && fitWidth > 0 && fitHeight > 0 && s_fake.width > 0) {
    // The smaller ratio keeps the proportions: 612x792 into 306x792 scales by 0.5 to 306x396.
    // Neither side drops below 1.
    double scale = std::min((double)fitWidth / s_fake.width, (double)fitHeight / s_fake.height);
    s_fake.width = std::max(1, (int)(s_fake.width * scale));
    s_fake.height = std::max(1, (int)(s_fake.height * scale));
  }
  // Lets gsdll_exit send the closing device message once; a second exit in a row sends none.
  s_fake.running = true;
  callback(GSDLL_DEVICE, device_handle(), 1);
  if (size != "none") report_size();
  return 0;
}

int gsdll_execute_begin(void) {
  record("begin");
  return 0;
}

int gsdll_execute_cont(const char* str, int len) {
  record("cont " + std::to_string(len));
  if (len > 0) s_fake.fed.append(str, (size_t)len);
  return 0;
}

int gsdll_execute_end(void) {
  record("end");
  // Cleared for each run, or an earlier script's result or last page would decide this one.
  s_fake.endResult = 0;
  s_fake.lastPageTaken = false;
  for (const std::string& message : split(setting(s_fake.messages, "FAKE_GSDLL_MESSAGES", "page"))) {
    send(message);
    if (s_fake.lastPageTaken) return 0;
  }
  return s_fake.endResult;
}

// Answers only where FAKE_GSDLL_SANDBOX gives "APPLIED REFUSED" (the layer bits), as a
// library too old to know its sandbox would not.
int gsdll_sandbox(uint32_t* applied, uint32_t* refused) {
  const char* given = getenv("FAKE_GSDLL_SANDBOX");
  unsigned a = 0, r = 0;
  // Both numbers are required; with only one, the outputs stay untouched.
  if (given == nullptr || sscanf(given, "%u %u", &a, &r) != 2) return -1;
  *applied = a;
  *refused = r;
  return 0;
}

int gsdll_exit(void) {
  record("exit");
  if (s_fake.running) s_fake.callback(GSDLL_DEVICE, device_handle(), 0);
  s_fake.running = false;
  return 0;
}

int gsdll_lock_device(char*, int flag) {
  record("lock " + std::to_string(flag));
  return 0;
}

int gsdll_draw(char* device, BView* view, BRect dest, BRect src) {
  char line[128];
  snprintf(line, sizeof(line), "draw %g %g %g %g", src.left, src.top, src.right, src.bottom);
  record(line);
  if (device != device_handle() || view == nullptr) return -1;
  // Only the device's part of the source is there to copy.
  BRect inside = src & BRect(0, 0, s_fake.width - 1, s_fake.height - 1);
  if (!inside.IsValid()) return 0;
  // Rounds inward to whole pixels, both ends included: 0.5 to 3.2 covers pixels 1 to 3.
  int left = (int)std::ceil(inside.left), top = (int)std::ceil(inside.top);
  int right = (int)std::floor(inside.right), bottom = (int)std::floor(inside.bottom);
  std::vector<uint32_t> row((size_t)(right - left + 1));
  for (int y = top; y <= bottom; y++) {
    for (int x = left; x <= right; x++) row[(size_t)(x - left)] = fake_device_pixel(x, y);
    // Keeps each pixel's offset within the source, without scaling: with src.left -5 and dest.left
    // 100, pixel 0 lands at 105.
    view->DrawPixels(row.data(), right - left + 1, 1, (int32)(row.size() * 4),
                     BPoint(dest.left + (left - src.left), dest.top + (y - src.top)));
  }
  return 0;
}
}
