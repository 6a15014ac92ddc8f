// A view that the user works: a label, a value, an enabled state, and a message it sends to
// its target when used. A disabled control looks disabled and ignores input.
#ifndef KIT_CONTROL_H
#define KIT_CONTROL_H

#include <Invoker.h>
#include <View.h>

enum {
  B_CONTROL_OFF = 0,
  B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker {
 public:
  BControl(BRect frame, const char* name, const char* label, BMessage* message,
           uint32 resizingMode, uint32 flags);
  ~BControl() override;

  // Takes the parent's view colour, and the window as target when none is set.
  void AttachedToWindow() override;

  virtual void SetLabel(const char* label);
  const char* Label() const { return fLabel; }
  virtual void SetValue(int32 value);
  int32 Value() const { return fValue; }
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const { return fEnabled; }
  // Adds the control's value to the copy it sends, as "be:value".
  status_t Invoke(BMessage* message = nullptr) override;

 protected:
  // The text colour: dimmed while disabled.
  rgb_color LabelColor() const;

 private:
  char* fLabel = nullptr;
  int32 fValue = B_CONTROL_OFF;
  bool fEnabled = true;
};

#endif
