#include "export/eps_dsc.h"

#include <math.h>
#include <stdio.h>

#include "formats/identity.h"

namespace {

// The picture's size in points is computed in floating point: a size within this of a whole
// number of points is that number, not one more.
constexpr double kRounding = 1e-6;

long whole_points(double points) { return (long)ceil(points - kRounding); }

// As short as the number stays exact to nine digits.
void write_number(double value, EpsOutput* output) { output->Format("%.9g", value); }

}  // namespace

EpsBox eps_box(int32 width, int32 height, double pointsPerPixel) {
  EpsBox box;
  box.scaled = pointsPerPixel != 1;
  box.width = (double)width * pointsPerPixel;
  box.height = (double)height * pointsPerPixel;
  return box;
}

void write_head(const char* firstLine, const EpsBox& box, int languageLevel, EpsOutput* output) {
  output->Text(firstLine);
  output->Format("%%%%Creator: Orvent Version %.2f by %s\n", translator_version_number(),
                 ORVENT_MAKER);
  write_box_comments(box, output);
  output->Format("%%%%LanguageLevel: %d\n", languageLevel);
}

void say_no_memory() { fputs("Orvent: No memory for the pixels\n", stderr); }

void write_scale(double x, double y, EpsOutput* output) {
  write_number(x, output);
  output->Text(" ");
  write_number(y, output);
  output->Text(" scale\n");
}

void write_box_comments(const EpsBox& box, EpsOutput* output) {
  output->Format("%%%%BoundingBox: %ld %ld %ld %ld\n", 0L, 0L, whole_points(box.width),
                 whole_points(box.height));
  if (!box.scaled) return;
  output->Text("%%HiResBoundingBox: 0 0 ");
  write_number(box.width, output);
  output->Text(" ");
  write_number(box.height, output);
  output->Text("\n");
}
