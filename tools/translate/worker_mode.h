// The loop of a batch's worker, which a worker forked from the batch and a `--batch-worker`
// program both run.
#ifndef ORVENT_TOOLS_TRANSLATE_WORKER_MODE_H
#define ORVENT_TOOLS_TRANSLATE_WORKER_MODE_H

#include <TranslatorImage.h>
#include <sys/types.h>

#include "options.h"

// Asks for SIGTERM when the batch goes (PR_SET_PDEATHSIG); false when `batch`, which started
// this worker, is gone already.
bool die_with_batch(pid_t batch);

// Converts the jobs that come on `channel`, one after another, answering each, until the
// batch closes it; the worker's exit status.
int serve_batch(const TranslatorImage& image, const Options& options, int channel);

#endif
