#include <stdio.h>
#include <string.h>

#include <Application.h>
#include <Window.h>

#include "looper_threads.h"
#include "x_display.h"

namespace {

constexpr char kSignaturePrefix[] = "application/";

bool is_application_signature(const char* signature) {
  return signature != nullptr && strncmp(signature, kSignaturePrefix, strlen(kSignaturePrefix)) == 0 &&
         strlen(signature) > strlen(kSignaturePrefix) && strlen(signature) < 256;
}

}  // namespace

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature, status_t* error) : BLooper("application") {
  fSignature[0] = '\0';
  if (!is_application_signature(signature)) {
    fStatus = B_BAD_VALUE;
  } else {
    strcpy(fSignature, signature);
    fStatus = x_display_reachable() ? B_OK : B_NO_DISPLAY;
  }
  if (be_app == nullptr) be_app = this;
  if (error != nullptr) *error = fStatus;
}

BApplication::~BApplication() {
  for (;;) {
    BWindow* window = WindowAt(0);
    if (window == nullptr) break;
    if (window->Lock()) window->Quit();
  }
  looper_threads_join_ended();
  if (be_app == this) be_app = nullptr;
}

namespace {

// A window whose thread is still in its destructor when the loop ends gets this long to
// finish, so that what it does on its way out (storing its place, say) is not cut short.
constexpr int kEndingWindowsLimitMs = 5000;

}  // namespace

thread_id BApplication::Run() {
  Loop();
  // Windows still open keep their threads; those that have gone from the list are ending.
  looper_threads_wait(CountWindows(), kEndingWindowsLimitMs);
  return Thread();
}

void BApplication::Quit() {
  if (IsRunning()) BLooper::Quit();
}

bool BApplication::QuitRequested() {
  std::lock_guard<std::mutex> hold(fWindowsMutex);
  if (fWindows.empty()) return true;
  fQuitWhenWindowsGone = true;
  for (BWindow* window : fWindows) {
    BMessage request(B_QUIT_REQUESTED);
    BLooper::PostIfAlive(window, &request, nullptr);
  }
  return false;
}

int32 BApplication::CountWindows() {
  std::lock_guard<std::mutex> hold(fWindowsMutex);
  return (int32)fWindows.size();
}

BWindow* BApplication::WindowAt(int32 index) {
  std::lock_guard<std::mutex> hold(fWindowsMutex);
  return index >= 0 && index < (int32)fWindows.size() ? fWindows[index] : nullptr;
}

void BApplication::AddWindow(BWindow* window) {
  std::lock_guard<std::mutex> hold(fWindowsMutex);
  fWindows.push_back(window);
}

void BApplication::RemoveWindow(BWindow* window) {
  std::lock_guard<std::mutex> hold(fWindowsMutex);
  for (auto it = fWindows.begin(); it != fWindows.end(); ++it) {
    if (*it == window) {
      fWindows.erase(it);
      break;
    }
  }
  if (fWindows.empty() && fQuitWhenWindowsGone) PostMessage(B_QUIT_REQUESTED);
}
