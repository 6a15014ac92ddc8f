// The view that the interpreter's device is copied into.
#ifndef ORVENT_RENDER_PS_VIEW_H
#define ORVENT_RENDER_PS_VIEW_H

#include <View.h>

class PSView : public BView {
 public:
  explicit PSView(BRect frame);
  ~PSView() override;
  // Copies the device's pixels inside the rectangle to the same place in the view.
  void Draw(BRect updateRect) override;
};

#endif
