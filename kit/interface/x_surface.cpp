/*
 * Makes an X window for a top-level window, dialog or pop-up and copies parts of a bitmap into it.
 * The constructor creates the window unmapped and sets its properties, so the window manager finds
 * them when Map is called. Put sends the bitmap's bytes as they are if the display's pixels have
 * the same layout, and otherwise converts each pixel. The surface owns its window and graphics
 * context but not the connection, which must outlive it.
 */
#include "x_surface.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <Bitmap.h>

namespace {

// The window manager hints of Motif, which most window managers read to leave out the
// maximise button and the resize handles.
constexpr unsigned long kMotifHintsFunctions = 1;
constexpr unsigned long kMotifHintsDecorations = 2;
constexpr unsigned long kMotifFunctionResize = 2;
constexpr unsigned long kMotifFunctionMove = 4;
constexpr unsigned long kMotifFunctionMinimize = 8;
constexpr unsigned long kMotifFunctionMaximize = 16;
constexpr unsigned long kMotifFunctionClose = 32;
constexpr unsigned long kMotifDecorBorder = 2;
constexpr unsigned long kMotifDecorResizeH = 4;
constexpr unsigned long kMotifDecorTitle = 8;
constexpr unsigned long kMotifDecorMenu = 16;
constexpr unsigned long kMotifDecorMinimize = 32;
constexpr unsigned long kMotifDecorMaximize = 64;

constexpr long kTopLevelEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                 PointerMotionMask | KeyPressMask | StructureNotifyMask |
                                 FocusChangeMask | LeaveWindowMask;
constexpr long kPopUpEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | KeyPressMask | StructureNotifyMask;

// Counts whole pixels with both ends included: 0 to 99 gives 100, and 1.2 to 4.7 gives 3, for
// pixels 2 to 4. A span between two pixel edges, 0.2 to 0.8, gives 0.
int pixel_count(float low, float high) { return (int)floorf(high) - (int)ceilf(low) + 1; }

// The bit position of a channel's lowest bit and its width, from a visual's mask.
void mask_shape(unsigned long mask, int* shift, int* bits) {
  *shift = 0;
  *bits = 0;
  // Without this the loop below would shift a zero mask forever.
  if (mask == 0) return;
  while ((mask & 1) == 0) {
    mask >>= 1;
    (*shift)++;
  }
  // For the mask 0x07e0 the first loop counts a shift of 5 and this one 6 bits.
  while (mask & 1) {
    mask >>= 1;
    (*bits)++;
  }
}

unsigned long channel(uint8 value, unsigned long mask) {
  int shift, bits;
  mask_shape(mask, &shift, &bits);
  // Fits eight bits to the channel's width. For red 255 under the mask 0xf800, 255 >> 3 is 31, and
  // shifted by 11 that fills the mask. A ten-bit channel takes 255 << 2 = 1020.
  unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

XSurface::XSurface(Display* display, const XAtoms& atoms, const SurfaceSpec& spec)
    : fDisplay(display), fAtoms(atoms) {
  int screen = DefaultScreen(display);
  fVisual = DefaultVisual(display, screen);
  fDepth = DefaultDepth(display, screen);
  // The bitmap stores blue, green, red and a fourth byte, which matches a little-endian pixel with
  // red in bits 16 to 23. A display that differs in any of these points goes through PutConverted.
  fDirectPixels = fVisual->c_class == TrueColor && (fDepth == 24 || fDepth == 32) &&
                  fVisual->red_mask == 0xff0000 && fVisual->green_mask == 0xff00 &&
                  fVisual->blue_mask == 0xff &&
                  ImageByteOrder(display) == LSBFirst;
  XSetWindowAttributes attributes;
  memset(&attributes, 0, sizeof(attributes));
  // With no background the server does not clear exposed areas, so they do not flash before Put
  // fills them.
  attributes.background_pixmap = None;
  // Keeps the old contents at the top left when the window changes size.
  attributes.bit_gravity = NorthWestGravity;
  // Pop-ups bypass the window manager: it neither places nor decorates them.
  attributes.override_redirect = spec.kind == SURFACE_POP_UP;
  attributes.save_under = spec.kind == SURFACE_POP_UP;
  attributes.event_mask = spec.kind == SURFACE_POP_UP ? kPopUpEvents : kTopLevelEvents;
  unsigned long mask = CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWSaveUnder | CWEventMask;
  // A frame's width is one less than its pixels, so 199 gives 200. X refuses a window of size
  // zero, hence the lower bound of 1.
  unsigned width = (unsigned)std::max(1, pixel_count(0, spec.frame.Width()));
  unsigned height = (unsigned)std::max(1, pixel_count(0, spec.frame.Height()));
  fWindow = XCreateWindow(display, RootWindow(display, screen), (int)lroundf(spec.frame.left),
                          (int)lroundf(spec.frame.top), width, height, 0, CopyFromParent,
                          InputOutput, CopyFromParent, mask, &attributes);
  if (fWindow == 0) return;
  fGC = XCreateGC(display, fWindow, 0, nullptr);
  if (spec.kind == SURFACE_POP_UP) {
    XChangeProperty(display, fWindow, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    (const unsigned char*)&atoms.netWmWindowTypePopupMenu, 1);
    if (spec.transientFor != 0) XSetTransientForHint(display, fWindow, spec.transientFor);
  } else {
    SetTopLevelProperties(spec);
  }
}

void XSurface::SetTopLevelProperties(const SurfaceSpec& spec) {
  const char* title = spec.title != nullptr ? spec.title : "";
  XStoreName(fDisplay, fWindow, title);
  XChangeProperty(fDisplay, fWindow, fAtoms.netWmName, fAtoms.utf8String, 8, PropModeReplace,
                  (const unsigned char*)title, (int)strlen(title));
  XClassHint classHint = {const_cast<char*>(title), const_cast<char*>(title)};
  XSetClassHint(fDisplay, fWindow, &classHint);
  // Makes the window manager send a message when the user closes the window, which
  // BWindow::HandleEvent answers; otherwise it may simply cut the connection.
  XSetWMProtocols(fDisplay, fWindow, const_cast<Atom*>(&fAtoms.wmDeleteWindow), 1);

  XSizeHints* size = XAllocSizeHints();
  if (size != nullptr) {
    // USPosition claims the place as the user's choice, which window managers tend to respect more
    // than a program's.
    size->flags = USPosition | PPosition | PWinGravity;
    size->x = (int)lroundf(spec.frame.left);
    size->y = (int)lroundf(spec.frame.top);
    // The position then refers to the contents and not to the frame that the window manager puts
    // around them.
    size->win_gravity = StaticGravity;
    // Equal minimum and maximum sizes are how a window tells the window manager that it cannot be
    // resized.
    if (!spec.resizable) {
      size->flags |= PMinSize | PMaxSize;
      size->min_width = size->max_width = pixel_count(0, spec.frame.Width());
      size->min_height = size->max_height = pixel_count(0, spec.frame.Height());
    }
    XSetWMNormalHints(fDisplay, fWindow, size);
    XFree(size);
  }
  XWMHints* hints = XAllocWMHints();
  if (hints != nullptr) {
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(fDisplay, fWindow, hints);
    XFree(hints);
  }

  unsigned long functions = kMotifFunctionMove | kMotifFunctionMinimize | kMotifFunctionClose;
  unsigned long decorations = kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu |
                              kMotifDecorMinimize;
  if (spec.resizable) {
    functions |= kMotifFunctionResize;
    decorations |= kMotifDecorResizeH;
  }
  if (spec.zoomable) {
    functions |= kMotifFunctionMaximize;
    decorations |= kMotifDecorMaximize;
  }
  // The five fields are flags, functions, decorations, input mode and status; the flags say that
  // the second and third are set. Xlib takes format 32 data as an array of long, even where long
  // has 64 bits, so the elements here and the pid below are longs.
  unsigned long motif[5] = {kMotifHintsFunctions | kMotifHintsDecorations, functions,
                            decorations, 0, 0};
  XChangeProperty(fDisplay, fWindow, fAtoms.motifWmHints, fAtoms.motifWmHints, 32,
                  PropModeReplace, (const unsigned char*)motif, 5);

  Atom type = spec.kind == SURFACE_DIALOG ? fAtoms.netWmWindowTypeDialog
                                          : fAtoms.netWmWindowTypeNormal;
  XChangeProperty(fDisplay, fWindow, fAtoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  (const unsigned char*)&type, 1);
  // Written directly because the window is not mapped yet; for a mapped one the state is changed
  // by a message to the root window.
  if (spec.kind == SURFACE_DIALOG)
    XChangeProperty(fDisplay, fWindow, fAtoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    (const unsigned char*)&fAtoms.netWmStateModal, 1);
  long pid = (long)getpid();
  XChangeProperty(fDisplay, fWindow, fAtoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  (const unsigned char*)&pid, 1);
}

XSurface::~XSurface() {
  if (fGC != nullptr) XFreeGC(fDisplay, fGC);
  if (fWindow != 0) XDestroyWindow(fDisplay, fWindow);
  // Sends the requests now, since the connection may stay open with nothing else to flush it.
  XFlush(fDisplay);
}

void XSurface::Map() {
  XMapRaised(fDisplay, fWindow);
  // Requests wait in Xlib's buffer until something flushes it, so without this the window could
  // appear late.
  XFlush(fDisplay);
}

void XSurface::Unmap() {
  XUnmapWindow(fDisplay, fWindow);
  XFlush(fDisplay);
}

void XSurface::MoveTo(BPoint where) {
  XMoveWindow(fDisplay, fWindow, (int)lroundf(where.x), (int)lroundf(where.y));
  XFlush(fDisplay);
}

// Asks the server where the window's own (0,0) lies on the root window, which leaves out any frame
// around it. This waits for a reply.
BPoint XSurface::ScreenOrigin() const {
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(fDisplay, fWindow, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child);
  return BPoint((float)x, (float)y);
}

// Copies an area to the same place in the window, so bitmap and window coordinates must agree.
void XSurface::Put(const BBitmap* bitmap, BRect area) {
  // Keeps the copy within the bitmap, so that no pixels are read beyond its memory.
  area = area & BRect(0, 0, bitmap->Width() - 1, bitmap->Height() - 1);
  if (!area.IsValid() || bitmap->Bits() == nullptr) return;
  int x = (int)ceilf(area.left), y = (int)ceilf(area.top);
  unsigned width = (unsigned)pixel_count(area.left, area.right);
  unsigned height = (unsigned)pixel_count(area.top, area.bottom);
  // A valid area can still hold no whole pixel. The counts do not go below 0, so the casts to
  // unsigned do not wrap.
  if (width == 0 || height == 0) return;
  if (!fDirectPixels) {
    PutConverted(bitmap, x, y, width, height);
    return;
  }
  // Wraps the bitmap's own memory without copying it; XPutImage has taken the pixels by the time
  // it returns, so the image can go straight away.
  XImage* image = XCreateImage(fDisplay, fVisual, (unsigned)fDepth, ZPixmap, 0,
                               static_cast<char*>(bitmap->Bits()), (unsigned)bitmap->Width(),
                               (unsigned)bitmap->Height(), 32, bitmap->BytesPerRow());
  if (image == nullptr) return;
  XPutImage(fDisplay, fWindow, fGC, image, x, y, x, y, width, height);
  image->data = nullptr;  // the bitmap's pixels are not the image's to free
  XDestroyImage(image);
  XFlush(fDisplay);
}

// For a display whose pixels are laid out otherwise: one pixel at a time.
void XSurface::PutConverted(const BBitmap* bitmap, int x, int y, unsigned width,
                            unsigned height) {
  // With no data and a line length of 0, Xlib works out bytes_per_line for the display's format,
  // and the memory is allocated from that.
  XImage* image = XCreateImage(fDisplay, fVisual, (unsigned)fDepth, ZPixmap, 0, nullptr, width,
                               height, 32, 0);
  if (image == nullptr) return;
  // From malloc because XDestroyImage releases the data with free.
  image->data = static_cast<char*>(malloc((size_t)image->bytes_per_line * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
  for (unsigned row = 0; row < height; row++) {
    // Rows start at the area's corner within the bitmap, four bytes to a pixel, while the image
    // counts its own from 0.
    const uint8* source = bits + (size_t)(y + (int)row) * bitmap->BytesPerRow() + (size_t)x * 4;
    for (unsigned column = 0; column < width; column++, source += 4) {
      unsigned long pixel = channel(source[2], fVisual->red_mask) |
                            channel(source[1], fVisual->green_mask) |
                            channel(source[0], fVisual->blue_mask);
      XPutPixel(image, (int)column, (int)row, pixel);
    }
  }
  // The image holds just the area, so it is read from (0,0) and placed at (x,y).
  XPutImage(fDisplay, fWindow, fGC, image, 0, 0, x, y, width, height);
  XDestroyImage(image);
  XFlush(fDisplay);
}
