/*
 * Writes the box's corner negated: llx 10 and lly 20 give "-10.000000 -20.000000 translate" and a
 * line feed.
 */
#include "render/first_line.h"

#include <stdio.h>

namespace {

constexpr char kTranslationFormat[] = "%f %f translate\n";

}  // namespace

void build_first_line(const BoundingBox* box, char line[kFirstLineSize]) {
  if (box == nullptr)
    snprintf(line, kFirstLineSize, "\n");
  else
    snprintf(line, kFirstLineSize, kTranslationFormat, -box->llx, -box->lly);
}
