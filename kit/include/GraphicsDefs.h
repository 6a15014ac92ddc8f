#ifndef KIT_GRAPHICS_DEFS_H
#define KIT_GRAPHICS_DEFS_H

#include <SupportDefs.h>

// Fixed at 32 bits, so that any value read from a stream is a valid one.
enum color_space : uint32 {
  B_NO_COLOR_SPACE = 0x0000,
  B_RGB32 = 0x0008,  // bytes blue, green, red, unused
  B_RGBA32 = 0x2008,  // bytes blue, green, red, alpha
};

struct rgb_color {
  uint8 red;
  uint8 green;
  uint8 blue;
  uint8 alpha;

  constexpr bool operator==(const rgb_color& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  constexpr bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

enum drawing_mode {
  B_OP_COPY,  // the drawing replaces what is there
  B_OP_OVER,  // the drawing is blended over what is there
};

#endif
