// Converting documents through ReadEPS with the fake library in place.
#ifndef ORVENT_TESTS_RENDER_RENDER_FIXTURE_H
#define ORVENT_TESTS_RENDER_RENDER_FIXTURE_H

#include <string>

#include <gtest/gtest.h>

#include "render/read_eps.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "tests/render/fake_control.h"

// Runs a document through ReadEPS against the fake library and gathers what a test can check into
// one Conversion. SetUp resets the fake and the shared settings first; the string form of Convert
// wraps its bytes in memory and passes them to the stream form, which captures both output streams
// around the call. Requested and FirstLine then read the fake's record.
struct Conversion {
  status_t status;
  std::string out;     // the destination's bytes
  std::string err;     // standard error
  std::string stdout;  // standard output
};

class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake.Load()) << "the fake library did not load from " << getenv("ORVENT_LIB_DIR");
    fake.reset();
    SetSettings(4, 0);
  }

  static void SetSettings(int32 resample, int32 text_only) {
    // Held across both writes, so a reader taking the same lock never sees one new value beside an
    // old one.
    BAutolock hold(g_settings_lock);
    g_settings.resample = resample;
    g_settings.text_only = text_only;
  }

  Conversion Convert(const std::string& document, BPositionIO* destination = nullptr,
                     BMessage* extension = nullptr) {
    BMallocIO source;
    source.Write(document.data(), document.size());
    return Convert(&source, destination, extension);
  }

  Conversion Convert(BPositionIO* source, BPositionIO* destination = nullptr,
                     BMessage* extension = nullptr) {
    BMallocIO own;
    BPositionIO* out = destination != nullptr ? destination : &own;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    status_t status = ReadEPS(source, out, extension);
    std::string printed = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::string bytes;
    // Any other kind of destination leaves `out` empty, and the test must look at its own stream.
    if (BMallocIO* memory = dynamic_cast<BMallocIO*>(out)) bytes = orvent_test::contents(*memory);
    return {status, bytes, err, printed};
  }

  // What the last instance was asked beyond its device's seven arguments, as the fake logged
  // its start.
  std::string Requested() const {
    std::string log = fake.log();
    // The last start counts when several conversions ran; there must have been one.
    size_t init = log.rfind("init ");
    std::string line = log.substr(init, log.find('\n', init) - init);
    const std::string fixed = "-dNOPAUSE -dSAFER -q";
    size_t end = line.find(fixed);
    if (end == std::string::npos) return "?";
    end += fixed.size();
    // The + 1 skips the separating space: "-q -dX" gives "-dX", and a line ending at "-q" gives
    // "".
    return end < line.size() ? line.substr(end + 1) : "";
  }

  // The first line the renderer fed, without its line end.
  std::string FirstLine() const {
    std::string fed = fake.Fed();
    return fed.substr(0, fed.find('\n'));
  }

  FakeControl fake;
};

#endif
