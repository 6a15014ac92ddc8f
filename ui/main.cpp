#include "ui/command_line.h"

int main(int argc, char** argv) {
  if (argc > 1) return run_command_line(argc, argv);
  // The settings window is not built yet; without options the program explains itself.
  char* usage[] = {argv[0], const_cast<char*>("--help"), nullptr};
  return run_command_line(2, usage);
}
