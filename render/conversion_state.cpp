#include "render/conversion_state.h"

BPositionIO* g_in = nullptr;
BPositionIO* g_out = nullptr;
int32 g_w = 0;
int32 g_h = 0;
// Constant-initialised: the empty rectangle before any constructor of the image runs.
constinit BRect g_frame(0, 0, -1, -1);
float g_by = 0;
float g_ty = 0;
PSView* g_view = nullptr;
bool g_drawn = false;
char* Device = nullptr;
