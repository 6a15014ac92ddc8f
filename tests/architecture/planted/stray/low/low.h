// Planted: a header named beside the file, not from the root, as no unit offers it.
#include "low.h"
