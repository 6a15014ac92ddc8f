// What translate does once its add-on is loaded; each answers the program's exit status.
#ifndef ORVENT_TOOLS_TRANSLATE_ACTIONS_H
#define ORVENT_TOOLS_TRANSLATE_ACTIONS_H

#include <TranslatorImage.h>

#include "options.h"

enum ExitStatus {
  kExitSuccess = 0,
  kExitFailure = 1,
  kExitUsage = 2,
};

// The add-on's version as it is shown: translatorVersion 31 is 0.31.
double shown_version(int32 version);
// -l: the add-on's name, information, version and both format tables.
int list_add_on(const TranslatorImage& image);
// -V: translate's own version, before the add-on is loaded.
void print_own_version();
// -V, once the add-on is loaded: its name, version and file.
int print_add_on_version(const TranslatorImage& image, const char* path);
// -I IN: what Identify says about IN.
int identify_file(const TranslatorImage& image, const Options& options);
// IN OUT: Translate from IN into a new OUT.
int translate_file(const TranslatorImage& image, const Options& options);
// -o DIR IN...: every IN into DIR, by a few workers, each a fork of this process.
int translate_batch(const TranslatorImage& image, const Options& options);
// --batch-worker: such a worker as a program of its own, its channel at kWorkerChannel: files
// from the batch's queue until the batch lets it go.
int run_batch_worker(const TranslatorImage& image, const Options& options);

#endif
