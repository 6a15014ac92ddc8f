#ifndef ORVENT_TESTS_RENDER_GS_RENDER_FIXTURE_H
#define ORVENT_TESTS_RENDER_GS_RENDER_FIXTURE_H

#include <unistd.h>

#include <string>

#include <DataIO.h>
#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "support/test_support.h"
#include "translator/entry_points.h"

inline void set_antialiasing(int32 resample, int32 text_only) {
  BAutolock hold(g_settings_lock);
  g_settings.resample = resample;
  g_settings.text_only = text_only;
}

// A document through Translate into a bitmap stream, as a host would ask for it, with the
// extension message given, if any.
inline status_t render_bytes(const std::string& document, std::string* stream,
                             BMessage* extension = nullptr) {
  BMallocIO in, out;
  in.Write(document.data(), document.size());
  status_t status = Translate(&in, nullptr, extension, 0, &out);
  *stream = orvent_test::contents(out);
  return status;
}

inline status_t render_file(const std::string& path, std::string* stream,
                            BMessage* extension = nullptr) {
  return render_bytes(orvent_test::read_file(path), stream, extension);
}

// What a conversion gave: its status, the bitmap stream and what it said on standard error.
struct Rendered {
  status_t status;
  std::string stream;
  std::string err;
};

inline Rendered render_telling(const std::string& document, BMessage* extension = nullptr) {
  Rendered rendered;
  testing::internal::CaptureStderr();
  rendered.status = render_bytes(document, &rendered.stream, extension);
  rendered.err = testing::internal::GetCapturedStderr();
  return rendered;
}

// The bitmap stream of a page (the first unless another is given) that a fresh process
// makes, with a `--single` worker and no template, and the settings in the scratch folder.
// Empty when it fails.
inline std::string fresh_rendering(const std::string& path, const orvent_test::TempDir& scratch,
                                   int page = 1) {
  std::string out = scratch.file("fresh.bits");
  unlink(out.c_str());
  orvent_test::ProgramResult result = orvent_test::run_program(
      {orvent_test::build_dir() + "/translate", "-p", std::to_string(page), "-t", "bits", path,
       out},
      {"ORVENT_GS_TEMPLATES=0", "XDG_CONFIG_HOME=" + scratch.path()});
  return result.status == 0 ? orvent_test::read_file(out) : "";
}

#endif
