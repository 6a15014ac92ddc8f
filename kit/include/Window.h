// A window on the X display: a looper with its own thread and its own connection to the
// display. Its contents are its view tree, rendered in software into its bitmap and copied to
// the screen.
#ifndef KIT_WINDOW_H
#define KIT_WINDOW_H

#include <Looper.h>
#include <Rect.h>

class BBitmap;
class BMenu;
class BView;
class MenuWindow;
class ViewInput;
class XSurface;
struct WindowDisplay;

enum window_type {
  B_UNTYPED_WINDOW = 0,
  B_TITLED_WINDOW = 1,
  B_MODAL_WINDOW = 3,
  B_DOCUMENT_WINDOW = 11,
  B_BORDERED_WINDOW = 20,
  B_FLOATING_WINDOW = 21,
};

enum {
  B_NOT_MOVABLE = 0x00000001,
  B_NOT_CLOSABLE = 0x00000020,
  B_NOT_ZOOMABLE = 0x00000040,
  B_NOT_MINIMIZABLE = 0x00004000,
  B_NOT_RESIZABLE = 0x00000002,
  B_NOT_H_RESIZABLE = 0x00000004,
  B_NOT_V_RESIZABLE = 0x00000008,
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BWindow : public BLooper {
 public:
  // The frame is the content area on screen. Without a display the window still holds views
  // (InitCheck tells B_NO_DISPLAY) but shows nothing.
  BWindow(BRect frame, const char* title, window_type type, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  ~BWindow() override;  // deletes its views and leaves the display

  status_t InitCheck() const { return fStatus; }
  // Maps the window and, the first time, starts its thread.
  void Show();
  void Hide();
  bool IsHidden() const { return fHidden; }
  // Places the top-left corner of the content area.
  void MoveTo(BPoint where);
  void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
  BRect Frame() const { return fFrame; }
  BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
  const char* Title() const { return fTitle; }
  window_type Type() const { return fType; }
  uint32 Flags() const { return fFlags; }

  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  BView* CurrentFocus() const;

  // Between the window's own coordinates (its content area) and the screen's.
  BPoint ConvertToScreen(BPoint point) const { return point + fFrame.LeftTop(); }
  BRect ConvertToScreen(BRect rect) const { return rect.OffsetByCopy(fFrame.left, fFrame.top); }
  BPoint ConvertFromScreen(BPoint point) const { return point - fFrame.LeftTop(); }

  // For the kit's views: the pointer on screen and the buttons held, false without a display;
  // the focus; a view that leaves; a menu opened over the window.
  bool GetPointer(BPoint* screen, uint32* buttons);
  void SetFocusView(BView* view);
  void ForgetView(BView* view);
  status_t OpenMenu(BMenu* menu, BPoint screenWhere);
  void CloseMenu();
  bool IsMenuOpen() const { return fMenu != nullptr; }

 protected:
  int EventDescriptor() const override;
  void PollEvents() override;

 private:
  void HandleEvent(void* event);
  void Refresh();
  void DropMenuIfClosed();

  BRect fFrame;
  char* fTitle;
  window_type fType;
  uint32 fFlags;
  status_t fStatus = B_NO_INIT;
  bool fHidden = true;
  bool fShownOnce = false;
  BBitmap* fBitmap = nullptr;
  BView* fTop = nullptr;
  ViewInput* fInput = nullptr;
  WindowDisplay* fDisplay = nullptr;
  XSurface* fSurface = nullptr;
  MenuWindow* fMenu = nullptr;
  BRect fExposed;  // of the window, waiting to be copied to the screen again
};

#endif
