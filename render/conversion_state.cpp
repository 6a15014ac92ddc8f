#include "render/conversion_state.h"

ConversionState* g_conversion = nullptr;
