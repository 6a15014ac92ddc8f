// Which of the five display devices the loaded library can open.
#ifndef ORVENT_RENDER_LIB_CAP_H
#define ORVENT_RENDER_LIB_CAP_H

enum {
  LIB_CAP_PLAIN = 1,
  LIB_CAP_ALPHA = 2,
  LIB_CAP_TEXT_ALPHA = 4,
};

// 0, 1, 3 or 7: each bit only with the lower ones. Expects init_lib to have succeeded.
int lib_cap();

#endif
