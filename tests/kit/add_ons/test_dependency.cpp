// A library the test add-on links: what it defines is found through the add-on's handle but
// belongs to this library.
#include <SupportDefs.h>

extern "C" _EXPORT int32 kit_test_dependency_function() { return 7; }
