#include <stdio.h>

#include "actions.h"
#include "status_report.h"

void print_own_version() { printf("translate %s\n", ORVENT_VERSION); }

int print_add_on_version(const TranslatorImage& image, const char* path) {
  printf("%s %.2f (%s)\n", image.Name(), shown_version(image.Version()), escaped(path).c_str());
  return kExitSuccess;
}
