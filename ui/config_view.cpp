/*
 * Shows the add-on's settings and writes the user's choices into g_settings. The constructor
 * probes the library and builds only the controls its capabilities allow; AllAttached then points
 * them at this view, so that their messages reach MessageReceived, which stores the choice and
 * marks the settings dirty. g_settings is read and written under g_settings_lock, while s_lib_cap
 * outlives a single view and is settled anew by each constructor.
 */
#include "ui/config_view.h"

#include <stdio.h>

#include <CheckBox.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <PopUpMenu.h>

#include "formats/identity.h"
#include "render/gs_binding.h"
#include "render/lib_cap.h"
#include "settings/settings_store.h"

namespace {

constexpr char kViewName[] = "Orvent Settings";
constexpr char kHeading[] = "Orvent";
constexpr char kVersionFormat[] = "v %.2f";
constexpr char kCopyright[] = "\xC2\xA9 2026 " ORVENT_MAKER;
constexpr char kNoLibrary[] = "libgs.so not detected";
constexpr char kNoInput[] = "(E)PS input not available";

constexpr BPoint kHeadingAt(8, 16);
constexpr BPoint kVersionAt(8, 32);
constexpr BPoint kCopyrightAt(8, 48);
// Lies within the check box's frame, which is free when the capability is 0, since no box is built
// then.
constexpr BPoint kNoLibraryAt(8, 98);
constexpr BPoint kNoInputAt(8, 114);

constexpr BRect kResampleFieldFrame(8, 56, 192, 80);
constexpr char kResampleFieldName[] = "aaMF";
constexpr char kResampleLabel[] = "Anti-Aliasing";
constexpr float kResampleDivider = 70;
constexpr char kResampleMenuName[] = "Anti-Alias";

constexpr BRect kTextOnlyFrame(8, 82, 192, 106);
constexpr char kTextOnlyName[] = "aaCB";
constexpr char kTextOnlyLabel[] = "Anti-alias text only";

// A menu row: its text, the message it sends and the g_settings.resample value it stands for.
// MessageReceived repeats these sizes, so a change here needs one there.
struct ResampleChoice {
  const char* label;
  uint32 message;
  int32 size;
};

// In menu order; the first is marked for any stored size that is not another's.
constexpr ResampleChoice kResampleChoices[] = {
    {"None", MSG_RESAMPLE_NONE, 0},
    {"2x2 Resampling", MSG_RESAMPLE_2X2, 2},
    {"4x4 Resampling", MSG_RESAMPLE_4X4, 4},
};

// The capability last settled; 0 until the library has been probed with a usable result.
int32 s_lib_cap = 0;

// A failed load resets the capability, so a later success probes again; a usable result is kept
// and not probed twice.
void settle_lib_cap() {
  if (init_lib() != 0)
    s_lib_cap = 0;
  else if (s_lib_cap == 0)
    s_lib_cap = lib_cap();
}

// Answers the row to mark: 4 gives row 2, while a stored 3 matches none and gives row 0, "None".
int32 marked_choice(int32 resample) {
  for (int32 i = 0; i < (int32)(sizeof(kResampleChoices) / sizeof(kResampleChoices[0])); i++)
    if (kResampleChoices[i].size == resample) return i;
  return 0;
}

}  // namespace

EPSConfigView::EPSConfigView(BRect frame) : BView(frame, kViewName, B_FOLLOW_ALL, B_WILL_DRAW) {
  SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  // Done before the lock is taken, so that loading and probing the library does not hold up other
  // users of the settings.
  settle_lib_cap();
  BAutolock hold(g_settings_lock);
  bool textOnlyEnabled = false;
  // Comes before the check box because it finds out whether that box is to be enabled. Without
  // this menu the box, if built, stays disabled.
  if (s_lib_cap & LIB_CAP_ALPHA) BuildResampleField(&textOnlyEnabled);
  if (s_lib_cap & LIB_CAP_TEXT_ALPHA) BuildTextOnlyBox(textOnlyEnabled);
}

EPSConfigView::~EPSConfigView() = default;

// Called with g_settings_lock held.
void EPSConfigView::BuildResampleField(bool* textOnlyEnabled) {
  // Radio mode and label-from-marked: marking one item unmarks the others and shows its label in
  // the field.
  resample_menu = new BPopUpMenu(kResampleMenuName, true, true, B_ITEMS_IN_COLUMN);
  for (const ResampleChoice& choice : kResampleChoices)
    resample_menu->AddItem(new BMenuItem(choice.label, new BMessage(choice.message), 0, 0));
  resample_field = new BMenuField(kResampleFieldFrame, kResampleFieldName, kResampleLabel,
                                  resample_menu, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                  B_WILL_DRAW | B_NAVIGABLE);
  resample_field->SetDivider(kResampleDivider);
  int32 marked = marked_choice(g_settings.resample);
  resample_menu->ItemAt(marked)->SetMarked(true);
  *textOnlyEnabled = kResampleChoices[marked].size != 0;
  AddChild(resample_field);
}

// Called with g_settings_lock held.
void EPSConfigView::BuildTextOnlyBox(bool enabled) {
  text_only_box = new BCheckBox(kTextOnlyFrame, kTextOnlyName, kTextOnlyLabel,
                                new BMessage(MSG_TEXT_ONLY), B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                B_WILL_DRAW | B_NAVIGABLE);
  text_only_box->SetEnabled(enabled);
  // The stored value is shown even while the box is disabled, so the choice is still visible when
  // resampling is off.
  text_only_box->SetValue(g_settings.text_only);
  AddChild(text_only_box);
}

// Targets are set here and not in the constructor, because a handler can be targeted only once it
// belongs to a window's looper. Left alone, the controls would send to the window.
void EPSConfigView::AllAttached() {
  BView::AllAttached();
  BMessenger messenger(this);
  // Null where the library lacked the capability and the constructor built no menu.
  if (resample_menu != nullptr) {
    for (int32 i = 0; i < resample_menu->CountItems(); i++)
      if (BMenuItem* item = resample_menu->ItemAt(i)) item->SetTarget(messenger);
  }
  if (text_only_box != nullptr) text_only_box->SetTarget(this, nullptr);
}

void EPSConfigView::Draw(BRect updateRect) {
  SetFont(be_bold_font, B_FONT_ALL);
  // Draws only the glyphs' own pixels and leaves the panel colour around them.
  SetDrawingMode(B_OP_OVER);
  DrawString(kHeading, kHeadingAt);
  SetFont(be_plain_font, B_FONT_ALL);
  char version[32];
  // Version number 31 is shown as "v 0.31".
  snprintf(version, sizeof(version), kVersionFormat, translator_version_number());
  DrawString(version, kVersionAt);
  DrawString(kCopyright, kCopyrightAt);
  // Either sign is enough: no library loaded, or one whose probe gave nothing usable.
  if (libgs_image <= 0 || s_lib_cap == 0) {
    DrawString(kNoLibrary, kNoLibraryAt);
    DrawString(kNoInput, kNoInputAt);
  }
  BView::Draw(updateRect);
}

// Keeps the check box in step with the menu, since text-only smoothing has no meaning at size 0.
// The stored text_only value is left alone, so choosing 2x2 again brings it back into effect.
void EPSConfigView::StoreResample(int32 size, bool textOnlyEnabled) {
  if (text_only_box != nullptr) text_only_box->SetEnabled(textOnlyEnabled);
  BAutolock hold(g_settings_lock);
  g_settings.resample = size;
  // Set under the same lock as the value, so that whoever holds the lock sees both or neither.
  g_settings.dirty = true;
}

// Only the check box sends this; without one there is nothing to read.
void EPSConfigView::StoreTextOnly() {
  if (text_only_box == nullptr) return;
  BAutolock hold(g_settings_lock);
  // Reduces the control's value to 0 or 1.
  g_settings.text_only = text_only_box->Value() != B_CONTROL_OFF ? 1 : 0;
  g_settings.dirty = true;
}

void EPSConfigView::MessageReceived(BMessage* message) {
  switch (message->what) {
    case MSG_RESAMPLE_NONE:
      StoreResample(0, false);
      break;
    case MSG_RESAMPLE_2X2:
      StoreResample(2, true);
      break;
    case MSG_RESAMPLE_4X4:
      StoreResample(4, true);
      break;
    case MSG_TEXT_ONLY:
      StoreTextOnly();
      break;
    // Everything else belongs to BView, which must still get the system's messages.
    default:
      BView::MessageReceived(message);
      break;
  }
}
