/*
 * Draws from the device of the conversion in g_conversion, holding the device lock around the
 * copy; with no conversion set, it leaves the view untouched.
 */
#include "render/ps_view.h"

#include "render/conversion_state.h"
#include "render/gs_binding.h"

PSView::PSView(BRect frame) : BView(frame, "GSView", B_FOLLOW_ALL, B_WILL_DRAW) {}

PSView::~PSView() = default;

void PSView::Draw(BRect updateRect) {
  if (g_conversion == nullptr) return;
  char* device = g_conversion->run.Device;
  s_gsdll_lock_device(device, 1);
  s_gsdll_draw(device, this, updateRect, updateRect);
  s_gsdll_lock_device(device, 0);
}
