/*
 * Swaps whole-word matches in the caller's argv in place, so it must run before
 * gsapi_init_with_args reads them.
 */
#include "gsdll/worker/without_safer.h"

#include <string.h>

#if !defined(ORVENT_TEST_WITHOUT_SAFER)
#error "only the test build of the worker runs the interpreter without SAFER"
#endif

namespace gsdll_worker {

namespace {

constexpr char kSafer[] = "-dSAFER";
// Not const, because argv holds char*; static, because argv keeps the pointer.
char s_noSafer[] = "-dNOSAFER";

}  // namespace

void switch_safer_off(int argc, char** argv) {
  for (int i = 0; i < argc; i++)
    if (argv[i] != nullptr && strcmp(argv[i], kSafer) == 0) argv[i] = s_noSafer;
}

}  // namespace gsdll_worker
