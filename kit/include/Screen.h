// The screen a window stands on.
#ifndef KIT_SCREEN_H
#define KIT_SCREEN_H

#include <Rect.h>

struct screen_id {
  int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BWindow;

class BScreen {
 public:
  // Asks the display once, when made; without a display the screen is not valid.
  explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
  explicit BScreen(BWindow* window);
  ~BScreen();

  bool IsValid() const { return fFrame.IsValid(); }
  status_t InitCheck() const { return IsValid() ? B_OK : B_NO_DISPLAY; }
  // In screen coordinates, from (0, 0); the empty rectangle when not valid.
  BRect Frame() const { return fFrame; }

 private:
  BRect fFrame;
};

#endif
