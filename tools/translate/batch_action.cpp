// The batch: every IN converted into the output directory by a translate of its own, so
// that conversions run side by side (the add-on renders one document at a time in a
// process) and a file that fails or crashes costs only itself.
#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <list>

#include "actions.h"
#include "add_on_location.h"
#include "batch_names.h"
#include "batch_report.h"
#include "child_process.h"
#include "output_file.h"
#include "status_report.h"

namespace {

constexpr mode_t kNewDirectoryMode = 0777;  // narrowed by the umask
// Without a descriptor for a child's end, how often to look whether it ended.
constexpr int kPollWithoutEndDescriptor = 20;  // milliseconds

struct RunningJob {
  const BatchEntry* entry;
  ChildProcess child;
};

int core_count() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof(cpus), &cpus) == 0 && CPU_COUNT(&cpus) > 0)
    return CPU_COUNT(&cpus);
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? (int)online : 1;
}

status_t make_one_directory(const std::string& path) {
  if (mkdir(path.c_str(), kNewDirectoryMode) == 0) return B_OK;
  if (errno != EEXIST) return status_from_errno(errno);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return status_from_errno(errno);
  return S_ISDIR(info.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

// With its parents, as mkdir -p makes it.
status_t make_directory(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (path[slash - 1] == '/') continue;
    if (status_t status = make_one_directory(path.substr(0, slash)); status != B_OK) return status;
  }
  return make_one_directory(path);
}

// The worker is this program on one file, with the add-on and type of the batch.
std::vector<std::string> worker_arguments(const std::string& self, const Options& options,
                                          const BatchEntry& entry) {
  std::vector<std::string> argv = {self};
  if (options.addOnPath != nullptr) argv.insert(argv.end(), {"-a", options.addOnPath});
  if (options.typeGiven) argv.insert(argv.end(), {"-t", options.typeName});
  argv.insert(argv.end(), {"--", entry.input, entry.output});
  return argv;
}

// The host's own words where the worker's exit does not speak for itself.
std::string exit_text(int waitStatus) {
  if (WIFSIGNALED(waitStatus))
    return std::string("the conversion was stopped by signal ") +
           std::to_string(WTERMSIG(waitStatus)) + " (" + strsignal(WTERMSIG(waitStatus)) + ")";
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == kExitFailure) return "";
  return "the conversion ended with exit status " +
         std::to_string(WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1);
}

bool succeeded(int waitStatus) { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

// A worker killed before it could clean up leaves its new file in the directory.
void remove_files_of(pid_t worker, const char* directory) {
  std::string prefix = temporary_prefix(worker);
  DIR* listing = opendir(directory);
  if (listing == nullptr) return;
  while (dirent* entry = readdir(listing))
    if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
      unlinkat(dirfd(listing), entry->d_name, 0);
  closedir(listing);
}

class BatchRun {
 public:
  BatchRun(const Options& options, std::string self, std::vector<BatchEntry> plan, int jobs,
           bool terminal)
      : fOptions(options),
        fSelf(std::move(self)),
        fPlan(std::move(plan)),
        fJobs((size_t)jobs),
        fReport(fPlan.size(), terminal) {}

  int Run() {
    fReport.Start();
    for (const BatchEntry& entry : fPlan) fQueue.push_back(&entry);
    while (!fQueue.empty() || !fRunning.empty()) {
      StartWhatFits();
      if (!fRunning.empty()) WaitForAny();
    }
    fReport.Finish();
    return fReport.FailedCount() == 0 ? kExitSuccess : kExitFailure;
  }

 private:
  void StartWhatFits() {
    while (fRunning.size() < fJobs && !fQueue.empty()) {
      const BatchEntry* entry = fQueue.front();
      fQueue.pop_front();
      // Entries that cannot run at all are failed at once.
      if (!entry->refusal.empty()) {
        fReport.Failed(entry->input, "", entry->refusal);
        continue;
      }
      RunningJob job{entry, ChildProcess()};
      if (status_t status = job.child.Start(worker_arguments(fSelf, fOptions, *entry));
          status != B_OK) {
        fReport.Failed(entry->input, "", "could not start a conversion: " + describe_status(status));
        continue;
      }
      fRunning.push_back(std::move(job));
    }
  }

  void WaitForAny() {
    std::vector<pollfd> watched;
    bool blind = false;  // a child without an end descriptor
    for (RunningJob& job : fRunning) {
      if (job.child.OutputDescriptor() >= 0)
        watched.push_back({job.child.OutputDescriptor(), POLLIN, 0});
      if (job.child.EndDescriptor() >= 0)
        watched.push_back({job.child.EndDescriptor(), POLLIN, 0});
      else
        blind = true;
    }
    poll(watched.data(), watched.size(), blind ? kPollWithoutEndDescriptor : -1);
    for (auto job = fRunning.begin(); job != fRunning.end();) {
      job->child.ReadOutput();
      if (!job->child.Exited()) {
        ++job;
        continue;
      }
      job->child.ReadOutput();
      Finish(*job);
      job = fRunning.erase(job);
    }
  }

  void Finish(const RunningJob& job) {
    int waitStatus = job.child.WaitStatus();
    if (WIFSIGNALED(waitStatus)) remove_files_of(job.child.Id(), fOptions.outputDirectory);
    if (succeeded(waitStatus))
      fReport.Converted(job.entry->input, job.entry->output, job.child.Output());
    else if (std::string why = exit_text(waitStatus); !why.empty() || !job.child.Output().empty())
      fReport.Failed(job.entry->input, job.child.Output(), why);
    else
      fReport.Failed(job.entry->input, "", "the conversion failed and said nothing");
  }

  const Options& fOptions;
  std::string fSelf;
  std::vector<BatchEntry> fPlan;
  size_t fJobs;
  BatchReport fReport;
  std::deque<const BatchEntry*> fQueue;
  std::list<RunningJob> fRunning;
};

}  // namespace

int translate_batch(const Options& options) {
  if (status_t status = make_directory(options.outputDirectory); status != B_OK) {
    report_status(options.outputDirectory, status);
    return kExitFailure;
  }
  std::string self;
  if (status_t status = own_program_path(&self); status != B_OK) {
    report_status("cannot find its own location to run the conversions", status);
    return kExitFailure;
  }
  int jobs = options.jobs > 0 ? options.jobs : core_count();
  BatchRun run(options, std::move(self), plan_batch(options), jobs, isatty(STDOUT_FILENO) == 1);
  return run.Run();
}
