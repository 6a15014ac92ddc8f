// Message codes the kit itself sends.
#ifndef KIT_APP_DEFS_H
#define KIT_APP_DEFS_H

#include <SupportDefs.h>

enum {
  B_QUIT_REQUESTED = '_QRQ',
  B_MOUSE_DOWN = '_MDN',
  B_MOUSE_UP = '_MUP',
  B_MOUSE_MOVED = '_MMV',
  B_KEY_DOWN = '_KYD',
};

// Mouse buttons, as GetMouse reports them.
enum {
  B_PRIMARY_MOUSE_BUTTON = 0x01,
  B_SECONDARY_MOUSE_BUTTON = 0x02,
  B_TERTIARY_MOUSE_BUTTON = 0x04,
};

#endif
