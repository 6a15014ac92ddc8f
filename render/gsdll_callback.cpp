#include "render/gsdll_callback.h"

#include <stdio.h>

#include "gsdll/gsdll.h"
#include "render/conversion_state.h"
#include "render/ps_view.h"

namespace {

// The first sync or page after the document began reaches the view; later ones do not.
void draw_device_once() {
  if (g_view == nullptr || g_drawn) return;
  g_view->Invalidate();
  g_view->Draw(g_frame);
  g_view->Sync();
  g_drawn = true;
}

}  // namespace

int gsdll_callback(int message, char* str, unsigned long count) {
  switch (message) {
    case GSDLL_STDIN:
      // A document that waits for input gets an empty line; there is no room for even that
      // when the interpreter offers none.
      if (count == 0 || str == nullptr) return 0;
      str[0] = '\r';
      return 1;
    case GSDLL_STDOUT:
      return (int)count;
    case GSDLL_DEVICE:
      if (count != 0) Device = str;
      return 0;
    case GSDLL_SYNC:
    case GSDLL_PAGE:
      draw_device_once();
      return 0;
    case GSDLL_SIZE:
      g_w = (int32)(count & 0xFFFF);
      g_h = (int32)((count >> 16) & 0xFFFF);
      return 0;
    case GSDLL_POLL:
      return 0;
    default:
      printf("Orvent: Callback: Unknown message %d\n", message);
      return 0;
  }
}
