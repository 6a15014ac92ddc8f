#include "gsdll/worker/page_setup.h"

#include <stdio.h>

#include "gsdll/limits.h"

namespace gsdll_worker {

namespace {

constexpr char kPageFormat[] = " /PageSize [%.9g %.9g]";
constexpr char kResolutionFormat[] = " /HWResolution [%.9g %.9g]";
// A fitted picture: procedures in the page device that, where a page's resolution is not
// the one that fits its size (in points, its /Rotate in it for a PDF) into the rectangle, set
// that one; the inner setpagedevice finds it set and goes no further. setpagedevice runs
// Install once the device has the page the document asked for, before the page is erased or
// drawn on; BeginPage runs at the start of every page, and catches a page whose document put
// an Install procedure of its own in place of this one. Both run the procedure they replaced
// first, and are kept in the page device for every page the document sets. A new page that
// passes the picture limit at the resolution of the page before it is refused by the device
// for that moment only: its fitted size, within the rectangle, follows at once and stands.
// Made in global memory, since the page device may be there; bound, so that no name the
// document defines changes them.
constexpr char kFitStart[] = "currentglobal true setglobal <<";
constexpr char kFitProcedureFormat[] =
    " /%s [ currentpagedevice /%s get /exec cvx %d %d {"
    " currentpagedevice /PageSize get aload pop 3 -1 roll exch div 3 1 roll div"
    " 2 copy gt { exch } if pop 72 mul"
    " dup %.9g lt { pop %.9g } if dup %.9g gt { pop %.9g } if"
    " dup currentpagedevice /HWResolution get aload pop 2 index ne 3 1 roll ne or"
    " { dup dup 2 array astore << /HWResolution 3 -1 roll >> setpagedevice } if pop"
    " } bind /exec cvx ] cvx";
constexpr const char* kFitProcedures[] = {"Install", "BeginPage"};
constexpr char kFitEnd[] = " >> exch setglobal setpagedevice\n";
constexpr char kPlainStart[] = " <<";
constexpr char kPlainEnd[] = " >> setpagedevice\n";

std::string formatted(const char* format, double a, double b) {
  char text[128];
  snprintf(text, sizeof(text), format, a, b);
  return text;
}

std::string fit_procedures(const gsdll::BeginCommand& command) {
  std::string procedures;
  double lowest = gsdll::kLowestResolution, highest = gsdll::kHighestResolution;
  for (const char* name : kFitProcedures) {
    char text[sizeof(kFitProcedureFormat) + 128];
    snprintf(text, sizeof(text), kFitProcedureFormat, name, name, (int)command.fitWidth,
             (int)command.fitHeight, lowest, lowest, highest, highest);
    procedures += text;
  }
  return procedures;
}

}  // namespace

std::string page_setup(const gsdll::BeginCommand& command) {
  bool fitted = command.fitWidth > 0 && command.fitHeight > 0;
  bool paged = command.pageWidth > 0;
  bool resolved = !fitted && command.resolution != kStartResolution;
  if (!fitted && !paged && !resolved) return "";
  std::string setup = fitted ? kFitStart : kPlainStart;
  if (paged) setup += formatted(kPageFormat, command.pageWidth, command.pageHeight);
  if (resolved) setup += formatted(kResolutionFormat, command.resolution, command.resolution);
  if (fitted) setup += fit_procedures(command);
  setup += fitted ? kFitEnd : kPlainEnd;
  return setup;
}

}  // namespace gsdll_worker
