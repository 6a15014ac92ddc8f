// The settings view that hosts show: heading, version, copyright, and the anti-aliasing
// controls that the installed library allows.
#ifndef ORVENT_UI_CONFIG_VIEW_H
#define ORVENT_UI_CONFIG_VIEW_H

#include <View.h>

class BCheckBox;
class BMenuField;
class BPopUpMenu;

enum {
  MSG_RESAMPLE_NONE = 'aaa0',
  MSG_RESAMPLE_2X2 = 'aaa2',
  MSG_RESAMPLE_4X4 = 'aaa4',
  MSG_TEXT_ONLY = 'aaTO',
};

// The view's frame, which is also the extent MakeConfig reports.
inline constexpr BRect kConfigViewFrame(0, 0, 200, 122);

class EPSConfigView : public BView {
 public:
  // Settles the library's capability and builds the controls it allows.
  explicit EPSConfigView(BRect frame);
  ~EPSConfigView() override;

  void MessageReceived(BMessage* message) override;
  void AllAttached() override;
  void Draw(BRect updateRect) override;

  // The controls, null where the capability left them out; the view tree owns them.
  BCheckBox* TextOnlyBox() const { return text_only_box; }
  BMenuField* ResampleField() const { return resample_field; }
  BPopUpMenu* ResampleMenu() const { return resample_menu; }

 private:
  void BuildResampleField(bool* textOnlyEnabled);
  void BuildTextOnlyBox(bool enabled);
  void StoreResample(int32 size, bool textOnlyEnabled);
  void StoreTextOnly();

  BCheckBox* text_only_box = nullptr;
  BMenuField* resample_field = nullptr;
  BPopUpMenu* resample_menu = nullptr;
};

#endif
