/*
 * Any argument selects the command line; none opens the settings window.
 */
#include "translator/entry_points.h"
#include "ui/command_line.h"
#include "ui/window_mode.h"

int main(int argc, char** argv) {
  if (argc > 1) return run_command_line(argc, argv);
  return run_settings_window(MakeConfig);
}
