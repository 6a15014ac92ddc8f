// A batch's long-lived worker, converting one file after another as the batch hands them out,
// so that the add-on it has loaded keeps what it keeps warm between files. The batch forks its
// workers; `--batch-worker` runs the same loop in a program the batch's channel was handed to.
// What a conversion says goes to standard output and standard error, which the batch reads
// under the file's name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include "actions.h"
#include "conversion.h"
#include "status_report.h"
#include "worker_mode.h"
#include "worker_protocol.h"

namespace {

// The batch reads what a file's conversion said once the file is done.
void let_out_what_was_said() {
  fflush(stdout);
  fflush(stderr);
}

}  // namespace

bool die_with_batch(pid_t batch) {
  // A batch that is gone, even by SIGKILL, takes its workers with it; SIGTERM lets a worker
  // remove the file it was writing.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  return getppid() == batch;
}

int serve_batch(const TranslatorImage& image, const Options& options, int channel) {
  for (;;) {
    uint32 id = 0;
    std::string input, output;
    Received received = receive_job(channel, &id, &input, &output);
    if (received == Received::kClosed) return kExitSuccess;
    if (received == Received::kBroken) {
      report_problem("batch worker", "the batch's channel is not there or says nothing sound");
      return kExitUsage;
    }
    ConversionResult result = convert_file(image, options, input.c_str(), output.c_str());
    let_out_what_was_said();
    DoneMessage done = {MessageKind::kDone, id, result.succeeded ? 1u : 0u, result.pages};
    if (send_done(channel, done) != B_OK) return kExitFailure;
  }
}

int run_batch_worker(const TranslatorImage& image, const Options& options) {
  if (!die_with_batch(getppid())) return kExitFailure;
  // The processes the add-on starts (its interpreter's) are not to hold the channel open.
  fcntl(kWorkerChannel, F_SETFD, FD_CLOEXEC);
  return serve_batch(image, options, kWorkerChannel);
}
