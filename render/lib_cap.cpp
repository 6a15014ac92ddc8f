/*
 * Finds what the loaded library can open by starting and ending an interpreter instance for one
 * device after another, stopping at the first that fails to start. The answer is that device's
 * table entry, or all three bits when none fails.
 */
#include "render/lib_cap.h"

#include "render/device_arguments.h"
#include "render/gs_binding.h"
#include "render/gsdll_callback.h"

namespace {

constexpr int kProbeResolution = 72;

struct Probe {
  const char* device;
  int resultWhenMissing;
};

// The order matters: a result claims only what earlier rows proved. If bealpha2 fails, plain
// devices have opened but no alpha pair has, so the answer is 1.
constexpr Probe kProbes[] = {
    {"-sDEVICE=beos", 0},
    {"-sDEVICE=bealpha4", LIB_CAP_PLAIN},
    {"-sDEVICE=bealpha2", LIB_CAP_PLAIN},
    {"-sDEVICE=bealpht2", LIB_CAP_PLAIN | LIB_CAP_ALPHA},
    {"-sDEVICE=bealpht4", LIB_CAP_PLAIN | LIB_CAP_ALPHA},
};

}  // namespace

// Each probe is a conversion of the calling thread's, which may run beside other threads'
// conversions.
int lib_cap() {
  for (const Probe& probe : kProbes) {
    LibraryArguments arguments;
    build_library_arguments(&arguments, probe.device, kProbeResolution);
    if (s_gsdll_init(gsdll_callback, nullptr, arguments.argc, arguments.argv) != 0)
      return probe.resultWhenMissing;
    // Ends this instance before the next row starts its own.
    s_gsdll_exit();
  }
  return LIB_CAP_PLAIN | LIB_CAP_ALPHA | LIB_CAP_TEXT_ALPHA;
}
