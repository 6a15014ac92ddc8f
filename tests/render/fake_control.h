// In-process access to the fake library's controls once init_lib has loaded it.
#ifndef ORVENT_TESTS_RENDER_FAKE_CONTROL_H
#define ORVENT_TESTS_RENDER_FAKE_CONTROL_H

#include <dlfcn.h>
#include <stdlib.h>

#include <stdio.h>

#include <string>

#include "render/gs_binding.h"
#include "tests/fakes/fake_gsdll.h"

struct FakeControl {
  decltype(&fake_gsdll_configure) configure = nullptr;
  decltype(&fake_gsdll_reset) reset = nullptr;
  decltype(&fake_gsdll_log) log = nullptr;
  decltype(&fake_gsdll_fed) fed = nullptr;

  // Loads the library through the system's own binding and finds the controls.
  bool Load() {
    if (init_lib() != 0) return false;
    std::string path = std::string(getenv("ORVENT_LIB_DIR")) + "/libgs.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    configure = reinterpret_cast<decltype(configure)>(dlsym(handle, "fake_gsdll_configure"));
    reset = reinterpret_cast<decltype(reset)>(dlsym(handle, "fake_gsdll_reset"));
    log = reinterpret_cast<decltype(log)>(dlsym(handle, "fake_gsdll_log"));
    fed = reinterpret_cast<decltype(fed)>(dlsym(handle, "fake_gsdll_fed"));
    return configure && reset && log && fed;
  }

  std::string Fed() const {
    uint32_t length = 0;
    const char* bytes = fed(&length);
    return std::string(bytes, length);
  }

  // The rectangle the draws cover, "LEFT TOP RIGHT BOTTOM", when they are bands of the same
  // columns, each beginning on the row after the last; how they went otherwise.
  std::string Drawn(int* bands = nullptr) const {
    std::string text = log(), covered;
    int count = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (size_t at = 0; (at = text.find("draw ", at)) != std::string::npos; at++) {
      if (at > 0 && text[at - 1] != '\n') continue;
      double l, t, r, b;
      if (sscanf(text.c_str() + at, "draw %lf %lf %lf %lf", &l, &t, &r, &b) != 4) return "?";
      if (count > 0 && (l != left || r != right || t != bottom + 1))
        return "band " + std::to_string(count) + " out of place: " +
               text.substr(at, text.find('\n', at) - at);
      if (count++ == 0) left = l, top = t, right = r;
      bottom = b;
    }
    if (bands != nullptr) *bands = count;
    if (count == 0) return "nothing";
    char line[96];
    snprintf(line, sizeof(line), "%g %g %g %g", left, top, right, bottom);
    return line;
  }

  int Count(const std::string& line) const {
    std::string text = log();
    int count = 0;
    for (size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at++)
      if (at == 0 || text[at - 1] == '\n') count++;
    return count;
  }
};

#endif
