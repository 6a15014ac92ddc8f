/*
 * Defines each thread's own conversion pointer, which starts out null.
 */
#include "render/conversion_state.h"

thread_local ConversionState* g_conversion = nullptr;
