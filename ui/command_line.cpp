/*
 * Runs the program's options in the order given. Each argument is looked up in kOptions and its
 * function called; whatever the table lacks prints the usage text, and the loop goes on. The exit
 * status is 0 in every case.
 */
#include "ui/command_line.h"

#include <stdio.h>
#include <string.h>

#include "formats/identity.h"
#include "gsdll/sandbox_layers.h"
#include "render/gs_binding.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kUsageLines[] = {
    "    -v, --version   Print version information and exit\n",
    "    -i, --info      Print copyright information and exit\n",
    "    -s, --settings  Print current settings and exit\n",
    "    -h, --help      Print this text and exit\n",
    "    <none>          Open Settings Window\n",
};

void print_version() { printf("%s version %f\n", translatorName, translator_version_number()); }

// What of the interpreter's sandbox the kernel gives here, once, where the library can tell.
void print_sandbox() {
  uint32_t applied = 0, refused = 0;
  // A non-zero answer means there is nothing to tell, and the line is left out. print_info calls
  // this only after init_lib has succeeded.
  if (s_gsdll_sandbox(&applied, &refused) != 0) return;
  char text[128];
  gsdll::describe_sandbox(applied, refused, text, sizeof(text));
  printf("%s\n", text);
}

void print_info() {
  printf("%s\n%s\n", translatorName, translatorInfo);
  // Loads the library if need be, so the answer reflects this machine and not just what is already
  // loaded.
  if (init_lib() == 0) {
    printf("libgs.so detected - (E)PS input available\n");
    print_sandbox();
  } else {
    printf("libgs.so not found - (E)PS input not available\n");
  }
}

void print_usage(const char* program) {
  printf("Usage: %s [options]\n", program);
  for (const char* line : kUsageLines) fputs(line, stdout);
}

struct Option {
  const char* shortName;
  const char* longName;
  void (*run)();
};

// -h and --help have no row: they reach the usage text the way an unknown argument does.
constexpr Option kOptions[] = {
    {"-v", "--version", print_version},
    {"-i", "--info", print_info},
    {"-s", "--settings", show_settings},
};

}  // namespace

int run_command_line(int argc, char** argv) {
  // Starts past the program's name; without arguments nothing is printed.
  for (int i = 1; i < argc; i++) {
    const Option* chosen = nullptr;
    for (const Option& option : kOptions)
      if (strcmp(argv[i], option.shortName) == 0 || strcmp(argv[i], option.longName) == 0)
        chosen = &option;
    if (chosen != nullptr)
      chosen->run();
    else
      print_usage(argv[0]);
  }
  return 0;
}
