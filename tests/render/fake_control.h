// In-process access to the fake library's controls once init_lib has loaded it.
#ifndef ORVENT_TESTS_RENDER_FAKE_CONTROL_H
#define ORVENT_TESTS_RENDER_FAKE_CONTROL_H

#include <dlfcn.h>
#include <stdlib.h>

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

  int Count(const std::string& line) const {
    std::string text = log();
    int count = 0;
    for (size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at++)
      if (at == 0 || text[at - 1] == '\n') count++;
    return count;
  }
};

#endif
