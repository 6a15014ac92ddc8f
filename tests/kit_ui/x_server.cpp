/*
 * Runs an Xvfb child process and drives it over a single Xlib connection. The constructor starts
 * the server, reads its display number from a pipe and connects; if a step fails, the connection
 * stays null, so a test must check Started() before it calls the methods that use the display.
 * Windows are found by polling the root's children, input is injected through XTest, and pictures
 * are read back into B_RGB32 order for the helpers in picture_file. The destructor disconnects
 * first and then ends the child.
 */
#include "kit_ui/x_server.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "kit_ui/picture_file.h"

namespace kit_ui_test {

namespace {

// Timeouts add up these pauses and not the time spent in calls, so real waits can be somewhat
// longer than asked.
constexpr int kPollMs = 20;
constexpr int kServerStartMs = 10000;

void sleep_ms(int ms) {
  struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

std::string find_in_path(const char* program) {
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/a:/b" the second piece ends at the string's end, so start becomes size + 1 and the loop
  // stops.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Reads the display number Xvfb writes once it listens, or -1.
int read_display_number(int fd, int timeoutMs) {
  std::string digits;
  // Expects a non-blocking descriptor, otherwise read() would wait past the timeout. The step also
  // runs after the continue, so each byte received uses up 20 ms of the budget too.
  for (int waited = 0; waited < timeoutMs; waited += kPollMs) {
    char c;
    ssize_t got = read(fd, &c, 1);
    if (got == 1) {
      if (c == '\n') return digits.empty() ? -1 : atoi(digits.c_str());
      digits += c;
      continue;
    }
    // End of file: no process holds the writing end any more, so the server has ended and further
    // waiting is useless.
    if (got == 0) return -1;
    sleep_ms(kPollMs);
  }
  return -1;
}

// Windows the tests ask about may be gone by the time the question arrives; that answers it.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Leaves *overrideRedirect unset when the window cannot be queried, so callers may look at it only
// after a true result.
bool is_viewable(Display* display, Window window, bool* overrideRedirect) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  *overrideRedirect = attributes.override_redirect;
  return attributes.map_state == IsViewable;
}

// Looks at direct children of the root only, in stacking order from the bottom, and returns the
// first match. It looks at least once even with a timeout of 0; 40 ms gives three looks.
template <typename Match>
Window wait_for_child(Display* display, int timeoutMs, Match match) {
  for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      Window found = 0;
      for (unsigned int i = 0; i < count && found == 0; i++)
        if (match(children[i])) found = children[i];
      if (children != nullptr) XFree(children);
      if (found != 0) return found;
    }
    sleep_ms(kPollMs);
  }
  return 0;
}

}  // namespace

bool XServer::Installed() { return !find_in_path("Xvfb").empty(); }

XServer::XServer(int width, int height) {
  std::string program = find_in_path("Xvfb");
  if (program.empty()) return;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(pipeFds[1]);
  fServer = fork();
  if (fServer == 0) {
    close(pipeFds[0]);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // With -displayfd the server picks a free display and writes its number to the inherited end
    // of the pipe, so parallel test runs do not collide.
    execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
          "-nolisten", "tcp", "-noreset", (char*)nullptr);
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // The parent must give up its own writing end, or a server that dies early would never show as
  // end of file and the full ten seconds would pass.
  close(pipeFds[1]);
  if (fServer < 0) {
    close(pipeFds[0]);
    return;
  }
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  int number = read_display_number(pipeFds[0], kServerStartMs);
  close(pipeFds[0]);
  // The child may still be running here; fServer is kept so that the destructor ends it.
  if (number < 0) return;
  fName = ":" + std::to_string(number);
  // Replaces the handler for the whole process. Xlib's default one ends the program on the first
  // error, such as a question about a window that has just closed.
  XSetErrorHandler(ignore_x_error);
  fDisplay = XOpenDisplay(fName.c_str());
}

XServer::~XServer() {
  // Comes before the kill, because Xlib ends the process when it finds that a connection has
  // broken.
  if (fDisplay != nullptr) XCloseDisplay(fDisplay);
  if (fServer > 0) {
    kill(fServer, SIGTERM);
    if (wait_for_exit(fServer, 3000) == -1) waitpid(fServer, nullptr, 0);
  }
}

Window XServer::WaitForWindow(const char* title, int timeoutMs) {
  return wait_for_child(fDisplay, timeoutMs, [&](Window window) {
    bool overrideRedirect;
    // Pop-ups are passed over even if their title matches; they belong to WaitForPopUp.
    if (!is_viewable(fDisplay, window, &overrideRedirect) || overrideRedirect) return false;
    char* name = nullptr;
    bool same = XFetchName(fDisplay, window, &name) && name != nullptr && strcmp(name, title) == 0;
    if (name != nullptr) XFree(name);
    return same;
  });
}

Window XServer::WaitForPopUp(int timeoutMs) {
  return wait_for_child(fDisplay, timeoutMs, [&](Window window) {
    bool overrideRedirect;
    return is_viewable(fDisplay, window, &overrideRedirect) && overrideRedirect;
  });
}

// An unmapped window counts as gone just like a destroyed one, since neither is viewable.
bool XServer::WaitUntilGone(Window window, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
    bool overrideRedirect;
    if (!is_viewable(fDisplay, window, &overrideRedirect)) return true;
    sleep_ms(kPollMs);
  }
  return false;
}

BRect XServer::Geometry(Window window) {
  XWindowAttributes attributes;
  int x = 0, y = 0;
  Window child;
  if (!XGetWindowAttributes(fDisplay, window, &attributes)) return BRect();
  // Translating the window's own origin to the root gives screen coordinates whatever its parent
  // is.
  XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child);
  // BRect edges are inclusive: a window 100 wide at x = 10 spans 10 to 109.
  return BRect(x, y, x + attributes.width - 1, y + attributes.height - 1);
}

void XServer::MovePointer(int x, int y) {
  XTestFakeMotionEvent(fDisplay, DefaultScreen(fDisplay), x, y, CurrentTime);
  XSync(fDisplay, False);
}

// The pointer moves first because a button event takes place wherever the pointer is. The press is
// held for 30 ms, and each step is synced so that the server has processed it before the next.
void XServer::Click(int x, int y) {
  MovePointer(x, y);
  XTestFakeButtonEvent(fDisplay, 1, True, CurrentTime);
  XSync(fDisplay, False);
  sleep_ms(30);
  XTestFakeButtonEvent(fDisplay, 1, False, CurrentTime);
  XSync(fDisplay, False);
}

void XServer::SendDeleteWindow(Window window) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
  // Format 32 data travels in longs, even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. That client
  // decides what to do, so the window may still be there on return.
  XSendEvent(fDisplay, window, False, NoEventMask, &event);
  XSync(fDisplay, False);
}

namespace {

// The window's pixels in B_RGB32 order; empty when they cannot be read.
std::string read_pixels(Display* display, Window window, int* width, int* height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return "";
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return "";
  std::string pixels((size_t)attributes.width * attributes.height * 4, '\0');
  for (int y = 0; y < attributes.height; y++) {
    for (int x = 0; x < attributes.width; x++) {
      // Takes pixels as 0xRRGGBB, in line with the screen depth of 24 asked for at the start:
      // 0x112233 is stored as 33 22 11 ff.
      unsigned long pixel = XGetPixel(image, x, y);
      char* target = &pixels[((size_t)y * attributes.width + x) * 4];
      target[0] = (char)(pixel & 0xff);
      target[1] = (char)((pixel >> 8) & 0xff);
      target[2] = (char)((pixel >> 16) & 0xff);
      target[3] = (char)0xff;
    }
  }
  XDestroyImage(image);
  *width = attributes.width;
  *height = attributes.height;
  return pixels;
}

}  // namespace

bool XServer::SavePicture(Window window, const std::string& path) {
  int width = 0, height = 0;
  std::string pixels = read_pixels(fDisplay, window, &width, &height);
  if (pixels.empty()) return false;
  return write_png(path, {(const uint8_t*)pixels.data(), width, height, width * 4});
}

int XServer::CountDarkPixels(Window window, BRect area, int darkest) {
  int width = 0, height = 0;
  std::string pixels = read_pixels(fDisplay, window, &width, &height);
  // A window that cannot be read also gives 0, so a zero alone does not prove that nothing dark
  // was drawn.
  if (pixels.empty()) return 0;
  return count_dark_pixels({(const uint8_t*)pixels.data(), width, height, width * 4}, area,
                           darkest);
}

int wait_for_exit(pid_t child, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
    int status = 0;
    // Returns 0 while the child still runs. Once it has ended, this call also reaps it, so a child
    // can be waited for only once.
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    sleep_ms(kPollMs);
  }
  kill(child, SIGKILL);
  // Can wait without a limit because SIGKILL cannot be caught; it reaps the child so that no
  // zombie stays.
  waitpid(child, nullptr, 0);
  return -1;
}

}  // namespace kit_ui_test
