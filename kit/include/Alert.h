// A small modal window with a text and its buttons; Go shows it and waits for a button.
#ifndef KIT_ALERT_H
#define KIT_ALERT_H

#include <memory>

#include <InterfaceDefs.h>
#include <Window.h>

struct AlertOutcome;

class BAlert : public BWindow {
 public:
  BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
         const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
         alert_type type = B_INFO_ALERT);
  ~BAlert() override;

  // Shows the alert, waits until a button is pressed and answers its index; -1 when the alert
  // closed another way or cannot be shown. The alert deletes itself.
  int32 Go();
  void MessageReceived(BMessage* message) override;
  const char* Text() const;

 private:
  std::shared_ptr<AlertOutcome> fOutcome;
  class AlertTextView* fTextView = nullptr;
};

#endif
