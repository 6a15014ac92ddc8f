// The higher folder includes the lower one, which it links.
#include "low/low.h"
