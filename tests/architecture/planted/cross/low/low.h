// Planted: the lower folder includes the higher one, which it does not link.
#include "high/high.h"
