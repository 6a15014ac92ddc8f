// A private X server for tests that need a display, and what such a test does on it as a user
// and a window manager would: find windows, click, close through the close box, take pictures.
#ifndef ORVENT_TESTS_KIT_UI_X_SERVER_H
#define ORVENT_TESTS_KIT_UI_X_SERVER_H

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

#include <Rect.h>

namespace kit_ui_test {

class XServer {
 public:
  // Starts Xvfb on a display number it picks itself; Started() tells whether it came up.
  XServer(int width, int height);
  ~XServer();  // ends the server
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  static bool Installed();
  bool Started() const { return fDisplay != nullptr; }
  // ":N", for DISPLAY.
  const std::string& Name() const { return fName; }
  Display* Connection() const { return fDisplay; }

  // The first top-level window with the title, mapped; 0 when none shows within the time.
  Window WaitForWindow(const char* title, int timeoutMs);
  // A mapped pop-up (override-redirect) window; 0 when none within the time.
  Window WaitForPopUp(int timeoutMs);
  bool WaitUntilGone(Window window, int timeoutMs);
  // The content area's place and size on screen.
  BRect Geometry(Window window);

  void MovePointer(int x, int y);
  void Click(int x, int y);
  // What a window manager sends when the close box is clicked.
  void SendDeleteWindow(Window window);
  // Saves what the window shows as an RGB PNG; false when it cannot.
  bool SavePicture(Window window, const std::string& path);
  // Counts pixels of the window's content (window coordinates) no brighter than `darkest`.
  int CountDarkPixels(Window window, BRect area, int darkest = 100);

 private:
  pid_t fServer = -1;
  std::string fName;
  Display* fDisplay = nullptr;
};

// Waits for a child process to end; its exit status, or -1 when it did not exit in time
// (it is then killed) or did not exit normally.
int wait_for_exit(pid_t child, int timeoutMs);

}  // namespace kit_ui_test

#endif
