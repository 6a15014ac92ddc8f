// What every EPS form writes alike: the DSC comments that name the maker and give the
// picture's place on the page in points, and the scale that puts one pixel on 72 / dpi points
// (one point where no resolution is given).
#ifndef ORVENT_EXPORT_EPS_DSC_H
#define ORVENT_EXPORT_EPS_DSC_H

#include <SupportDefs.h>

#include "export/eps_output.h"

struct EpsBox {
  double width = 0;   // points
  double height = 0;
  bool scaled = false;  // the pixels are not points
};

EpsBox eps_box(int32 width, int32 height, double pointsPerPixel);

// "%%BoundingBox:" in whole points that hold the picture, and where the pixels are not points
// "%%HiResBoundingBox:" with the exact size.
void write_box_comments(const EpsBox& box, EpsOutput* output);

// The first line, "%%Creator:" with the add-on's version and maker, the box comments and
// "%%LanguageLevel:": the head of every form, in that order.
void write_head(const char* firstLine, const EpsBox& box, int languageLevel, EpsOutput* output);

// What a form says when there is no memory for the picture's pixels, on standard error.
void say_no_memory();

// "X Y scale", the numbers as short as they stay exact to nine digits.
void write_scale(double x, double y, EpsOutput* output);

#endif
