#include "render/system_paper.h"

#include <paper.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>

namespace {

std::once_flag s_paperInit;

}  // namespace

void system_paper_name(char name[kPaperNameSize]) {
  name[0] = '\0';
  // libpaper's table is set up once for the process, and read by every conversion after.
  std::call_once(s_paperInit, [] { paperinit(); });
  char* configured = systempapername();
  if (configured == nullptr) return;
  const struct paper* known = paperinfo(configured);
  const char* spelled = known != nullptr ? papername(known) : configured;
  int length = snprintf(name, kPaperNameSize, "%s", spelled);
  // A name too long for any paper is none.
  if (length < 0 || length >= (int)kPaperNameSize) name[0] = '\0';
  free(configured);
}
