// The program without arguments on a real X server: it opens its window where it should,
// the pop-up menu and the check box work with the pointer, the close box ends it with status 0,
// and the settings file then holds the choices and the place, where it opens next time.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit_ui/picture_file.h"
#include "kit_ui/x_server.h"
#include "support/test_support.h"

using kit_ui_test::XServer;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kWaitMs = 5000;

pid_t start_orvent(const XServer& server, const std::string& config) {
  std::string program = orvent_test::build_dir() + "/Orvent";
  std::string display = "DISPLAY=" + server.Name();
  std::string settings = "XDG_CONFIG_HOME=" + config;
  std::string library = "ORVENT_LIB_DIR=" + orvent_test::build_dir() + "/tests/fake-gsdll";
  pid_t child = fork();
  if (child == 0) {
    putenv(const_cast<char*>(display.c_str()));
    putenv(const_cast<char*>(settings.c_str()));
    putenv(const_cast<char*>(library.c_str()));
    unsetenv("FAKE_GSDLL_DEVICES");
    execl(program.c_str(), program.c_str(), (char*)nullptr);
    _exit(127);
  }
  return child;
}

// Ends the program if the test stops before it did.
struct ProgramGuard {
  explicit ProgramGuard(pid_t child) : pid(child) {}
  ~ProgramGuard() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  int WaitForExit() {
    int status = kit_ui_test::wait_for_exit(pid, kWaitMs);
    pid = -1;
    return status;
  }
  pid_t pid;
};

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

}  // namespace

TEST(SettingsWindow, OpensWorksClosesAndReopensWhereItStood) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  XServer server(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(server.Started()) << "Xvfb did not start";
  orvent_test::TempDir config;
  const std::string settingsFile = config.file("Orvent_Settings");

  // No settings file: centred on the pointer across, held at the inset frame's left.
  server.MovePointer(60, 300);
  ProgramGuard first(start_orvent(server, config.path()));
  Window window = server.WaitForWindow("Orvent", kWaitMs);
  ASSERT_NE(window, 0u) << "no window titled Orvent";
  BRect frame = server.Geometry(window);
  EXPECT_EQ(frame, BRect(10, 239, 210, 361));

  // "2x2 Resampling" from the pop-up menu, which opens over the field with the stored
  // 4x4 Resampling marked.
  const int left = (int)frame.left, top = (int)frame.top;
  server.Click(left + 8 + 100, top + 56 + 11);
  Window popUp = server.WaitForPopUp(kWaitMs);
  ASSERT_NE(popUp, 0u) << "the menu did not open";
  BRect menu = server.Geometry(popUp);
  server.Click((int)menu.left + 30, (int)(menu.top + (menu.Height() + 1) * 3 / 6));
  EXPECT_TRUE(server.WaitUntilGone(popUp, kWaitMs));

  // The check box, ticked; its box then holds the dark tick.
  const BRect box(8 + 1, 82 + 6, 8 + 12, 82 + 17);
  int before = server.CountDarkPixels(window, box.InsetByCopy(2, 2));
  server.Click(left + 8 + 6, top + 82 + 12);
  int after = 0;
  for (int i = 0; i < 100 && after <= before; i++) {
    usleep(20000);
    after = server.CountDarkPixels(window, box.InsetByCopy(2, 2));
  }
  EXPECT_GT(after, before) << "the box shows no tick";
  std::string picture = kit_ui_test::artefact_path("settings-window.png");
  EXPECT_TRUE(server.SavePicture(window, picture));

  server.SendDeleteWindow(window);
  EXPECT_EQ(first.WaitForExit(), 0);
  std::string saved = orvent_test::read_file(settingsFile);
  EXPECT_TRUE(has_line(saved, "resample = 2")) << saved;
  EXPECT_TRUE(has_line(saved, "text_only = 1")) << saved;
  EXPECT_TRUE(has_line(saved, "window_origin = 10,239")) << saved;

  // Started again with the pointer elsewhere: the stored place wins.
  server.MovePointer(700, 500);
  ProgramGuard second(start_orvent(server, config.path()));
  window = server.WaitForWindow("Orvent", kWaitMs);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(server.Geometry(window), frame);
  server.SendDeleteWindow(window);
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_TRUE(has_line(orvent_test::read_file(settingsFile), "window_origin = 10,239"));
}
