// The add-on's warm interpreters (its templates, ORVENT_GS_TEMPLATES), as translate steers
// them: none for a single conversion, which one would not serve again; for a batch of
// documents one made in the batch process before it forks its workers, so that the workers
// can share it instead of each starting an interpreter of its own.
#ifndef ORVENT_TOOLS_TRANSLATE_INTERPRETER_TEMPLATES_H
#define ORVENT_TOOLS_TRANSLATE_INTERPRETER_TEMPLATES_H

#include <TranslatorImage.h>

#include <vector>

#include "batch_names.h"
#include "options.h"

// One picture of one document, or one document identified: templates off, since a warm
// interpreter kept for later conversions would serve none, and keeping one costs its fork and
// its end. A choice the user made stands.
void want_templates_only_for_more_than_one(const Options& options);

// Where templates are wanted and some input of the plan is a document (its first bytes tell)
// to be rendered (not copied as EPS), one conversion of a tiny built-in document into memory,
// its picture and its messages thrown away, so that the add-on's template is there.
void warm_up_templates(const TranslatorImage& image, const Options& options,
                       const std::vector<BatchEntry>& plan);

#endif
