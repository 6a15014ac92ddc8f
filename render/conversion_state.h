// The state of the one conversion a process runs at a time, shared by the renderer, the
// bounding-box scan, the interpreter's callback and the view.
#ifndef ORVENT_RENDER_CONVERSION_STATE_H
#define ORVENT_RENDER_CONVERSION_STATE_H

#include <DataIO.h>
#include <Rect.h>

class PSView;

extern BPositionIO* g_in;
extern BPositionIO* g_out;
extern int32 g_w;  // device size, as last reported by the library
extern int32 g_h;
extern BRect g_frame;  // the device frame, then the picture frame
extern float g_by;  // lower and upper y of the bounding box last parsed
extern float g_ty;
extern PSView* g_view;  // null outside a conversion
extern bool g_drawn;  // the device has reached the view in this conversion
extern char* Device;  // the device handle last reported

#endif
