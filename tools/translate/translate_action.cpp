/*
 * Converts the first operand into the second, so both must be present.
 */
#include "actions.h"
#include "conversion.h"

int translate_file(const TranslatorImage& image, const Options& options) {
  return convert_file(image, options, options.operands[0], options.operands[1]).succeeded
             ? kExitSuccess
             : kExitFailure;
}
