/*
 * Builds the settings view through MakeConfig, as a host would, and can draw it into a bitmap
 * without a window. Settings are written and copied whole under g_settings_lock, so a test never
 * sees half a change. Interpreter starts are counted from the log of the fake library.
 */
#include "ui/config_view_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "translator/entry_points.h"

namespace ui_test {

std::unique_ptr<EPSConfigView> make_config_view(BRect* extent) {
  BView* view = nullptr;
  BRect reported(0, 0, 200, 62);
  EXPECT_EQ(MakeConfig(nullptr, &view, &reported), B_OK);
  if (extent != nullptr) *extent = reported;
  EPSConfigView* config = dynamic_cast<EPSConfigView*>(view);
  EXPECT_NE(config, nullptr);
  return std::unique_ptr<EPSConfigView>(config);
}

Picture::Picture(EPSConfigView* shown)
    : bitmap(shown->Bounds(), B_RGB32, true), view(shown) {
  // The bitmap stays locked from here until the destructor has taken the view out again.
  bitmap.Lock();
  bitmap.AddChild(view);
  view->DrawTree(view->Bounds());
}

Picture::~Picture() {
  bitmap.RemoveChild(view);
  bitmap.Unlock();
}

void set_settings(int32 resample, int32 textOnly) {
  BAutolock hold(g_settings_lock);
  g_settings.resample = resample;
  g_settings.text_only = textOnly;
  g_settings.dirty = false;
}

EPSSettings copy_settings() {
  BAutolock hold(g_settings_lock);
  return g_settings;
}

int count_interpreter_starts() {
  const char* directory = getenv("ORVENT_LIB_DIR");
  std::string path = std::string(directory != nullptr ? directory : "") + "/libgs.so";
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so counting never
  // loads it. The handle still holds a reference, which dlclose gives back.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return -1;
  auto log = reinterpret_cast<const char* (*)()>(dlsym(library, "fake_gsdll_log"));
  int starts = 0;
  if (log != nullptr) {
    for (const char* line = log(); line != nullptr && *line != '\0';) {
      if (strncmp(line, "init", 4) == 0) starts++;
      const char* end = strchr(line, '\n');
      line = end != nullptr ? end + 1 : nullptr;
    }
  }
  dlclose(library);
  return log != nullptr ? starts : -1;
}

}  // namespace ui_test
