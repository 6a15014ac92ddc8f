// The largest picture a conversion makes, checked before anything is rendered or allocated.
#ifndef ORVENT_RENDER_PICTURE_LIMIT_H
#define ORVENT_RENDER_PICTURE_LIMIT_H

#include <SupportDefs.h>

// How a conversion over the limit fails.
constexpr status_t kPictureTooLarge = B_BUFFER_OVERFLOW;

// B_OK, or kPictureTooLarge after a one-line message that names the limit.
status_t check_picture_size(double width, double height);

#endif
