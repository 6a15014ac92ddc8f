// The batch: every IN converted into the output directory by a few long-lived workers, each a
// fork of the batch process, so that conversions run side by side and each worker's add-on
// stays warm from one file to the next. The batch loads the add-on, and warms its interpreter
// where documents are to be rendered, before it forks any worker: each worker starts with
// what the batch has, without exec and without loading anything again. The batch hands out
// the queue a file at a time; a worker that dies costs only the file it was on, and a new
// worker takes the rest.
//
// Fork safety: the batch's own thread forks, and holds no lock of its own then (it only
// polls); the add-on's threads (its adapter's collector) are the adapter's to make safe, by
// its fork handlers.
#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <list>

#include "actions.h"
#include "batch_interrupt.h"
#include "batch_names.h"
#include "batch_report.h"
#include "child_process.h"
#include "conversion.h"
#include "interpreter_templates.h"
#include "status_report.h"
#include "temporary_names.h"
#include "worker_mode.h"
#include "worker_protocol.h"

namespace {

constexpr mode_t kNewDirectoryMode = 0777;  // narrowed by the umask
// Without a descriptor for a child's end, how often to look whether it ended.
constexpr int kPollWithoutEndDescriptor = 20;  // milliseconds
// How long workers that were asked to end get before they are made to.
constexpr int kEndingGrace = 5000;  // milliseconds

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

// The host's own words where the worker's end does not speak for itself.
std::string exit_text(int waitStatus) {
  if (WIFSIGNALED(waitStatus))
    return std::string("the conversion was stopped by signal ") +
           std::to_string(WTERMSIG(waitStatus)) + " (" + strsignal(WTERMSIG(waitStatus)) + ")";
  return "the conversion ended with exit status " +
         std::to_string(WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1);
}

int64 now_in_milliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

struct Worker {
  Worker() = default;
  Worker(const Worker&) = delete;
  ~Worker() { CloseChannel(); }
  void CloseChannel() {
    if (channel >= 0) close(channel);
    channel = -1;
  }
  // In another worker, forked later, which has copies of this one's descriptors: closed there,
  // so that this worker sees its channel end when the batch closes it.
  void LetGoInSibling() {
    CloseChannel();
    process.LetGoInSibling();
  }

  ChildProcess process;
  int channel = -1;                 // the batch's end; -1 once the worker was let go
  const BatchEntry* job = nullptr;  // what it converts now; null while it waits
  uint32 jobId = 0;
};

class BatchRun {
 public:
  BatchRun(const TranslatorImage& image, const Options& options, std::vector<BatchEntry> plan,
           int jobs, bool terminal)
      : fImage(image),
        fOptions(options),
        fPlan(std::move(plan)),
        fJobs((size_t)jobs),
        fReport(fPlan.size(), terminal) {}

  int Run() {
    fInterrupt = watch_interrupts();
    fReport.Start();
    warm_up_templates(fImage, fOptions, fPlan);
    if (interrupted()) return Stop();
    QueueLargestFirst();
    for (;;) {
      HandOut();
      if (fQueue.empty() && Busy() == 0) break;
      Wait();
      if (interrupted()) return Stop();
    }
    EndWorkers(0);
    fReport.Finish();
    return fReport.FailedCount() == 0 ? kExitSuccess : kExitFailure;
  }

 private:
  size_t Busy() const {
    size_t busy = 0;
    for (const Worker& worker : fWorkers) busy += worker.job != nullptr;
    return busy;
  }

  // With more than one worker the largest files go out first, a rough measure of their work:
  // a long conversion handed out last would keep the batch waiting for it alone at its end.
  // One worker takes them in their order.
  void QueueLargestFirst() {
    std::vector<std::pair<off_t, const BatchEntry*>> sized;
    for (const BatchEntry& entry : fPlan) {
      struct stat info;
      off_t size = stat(entry.input.c_str(), &info) == 0 ? info.st_size : 0;
      sized.push_back({fJobs > 1 ? size : 0, &entry});
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [size, entry] : sized) fQueue.push_back(entry);
  }

  Worker* IdleWorker() {
    for (Worker& worker : fWorkers)
      if (worker.job == nullptr && worker.channel >= 0) return &worker;
    return nullptr;
  }

  bool HasRoom() { return IdleWorker() != nullptr || fWorkers.size() < fJobs; }

  // Entries go out in their order, each once a worker is free for it; one that cannot run at
  // all is failed at its turn. With the queue empty, the workers that wait are let go.
  void HandOut() {
    while (!fQueue.empty() && HasRoom()) {
      const BatchEntry* entry = fQueue.front();
      fQueue.pop_front();
      if (!entry->refusal.empty()) {
        fReport.Failed(entry->input, "", entry->refusal);
        continue;
      }
      Give(entry);
    }
    if (!fQueue.empty()) return;
    for (Worker& worker : fWorkers)
      if (worker.job == nullptr) worker.CloseChannel();
  }

  void Give(const BatchEntry* entry) {
    Worker* worker = IdleWorker();
    if (worker == nullptr) {
      status_t status = StartWorker(&worker);
      if (status != B_OK) {
        fReport.Failed(entry->input, "", "could not start a conversion: " + describe_status(status));
        return;
      }
    }
    worker->jobId = ++fLastJobId;
    status_t status = send_job(worker->channel, worker->jobId, entry->input, entry->output);
    if (status == B_NAME_TOO_LONG) {
      fReport.Failed(entry->input, "", describe_status(status));
      return;
    }
    // Where the worker had gone, its end tells, and the file fails by it.
    worker->job = entry;
    if (status != B_OK && status != status_from_errno(EPIPE)) {
      fReport.Failed(entry->input, "", "could not hand it to a worker: " + describe_status(status));
      worker->job = nullptr;
      worker->CloseChannel();
    }
  }

  status_t StartWorker(Worker** started) {
    int workerEnd = -1;
    fWorkers.emplace_back();
    Worker& worker = fWorkers.back();
    status_t status = open_channel(&worker.channel, &workerEnd);
    if (status == B_OK) {
      pid_t batch = getpid();
      hold_interrupts();
      status = worker.process.Fork([this, batch, workerEnd] { return WorkInChild(batch, workerEnd); });
      let_interrupts_through();
      close(workerEnd);
    }
    if (status != B_OK) {
      fWorkers.pop_back();
      return status;
    }
    *started = &worker;
    return B_OK;
  }

  // The forked worker: none of the batch's descriptors or signal handlers, its own channel's
  // end alone, and the job loop.
  int WorkInChild(pid_t batch, int channel) {
    for (Worker& worker : fWorkers) worker.LetGoInSibling();
    forget_interrupt_watch();
    if (!die_with_batch(batch)) return kExitFailure;
    return serve_batch(fImage, fOptions, channel);
  }

  void Wait() {
    std::vector<pollfd> watched;
    if (fInterrupt >= 0) watched.push_back({fInterrupt, POLLIN, 0});
    bool blind = false;  // a worker without an end descriptor
    for (Worker& worker : fWorkers) {
      if (worker.process.OutputDescriptor() >= 0)
        watched.push_back({worker.process.OutputDescriptor(), POLLIN, 0});
      if (worker.channel >= 0) watched.push_back({worker.channel, POLLIN, 0});
      if (worker.process.EndDescriptor() >= 0)
        watched.push_back({worker.process.EndDescriptor(), POLLIN, 0});
      else
        blind = true;
    }
    poll(watched.data(), watched.size(), blind ? kPollWithoutEndDescriptor : -1);
    if (interrupted()) return;
    for (auto worker = fWorkers.begin(); worker != fWorkers.end();) {
      worker->process.ReadOutput();
      ReadMessages(&*worker);
      if (!worker->process.Exited()) {
        ++worker;
        continue;
      }
      Ended(&*worker);
      worker = fWorkers.erase(worker);
    }
  }

  void ReadMessages(Worker* worker) {
    while (worker->channel >= 0) {
      DoneMessage done;
      Received received = receive_done(worker->channel, &done);
      if (received == Received::kNothing) return;
      if (received != Received::kMessage) {
        worker->CloseChannel();  // its end will tell the rest
        return;
      }
      if (worker->job != nullptr && done.id == worker->jobId)
        Finished(worker, done.succeeded != 0, done.pages);
    }
  }

  // With --all-pages, the files of the first page and the last stand for the output.
  std::string WrittenName(const BatchEntry& entry, int32 pages) const {
    if (!fOptions.allPages) return escaped(entry.output);
    std::string first = escaped(page_path(entry.output, 1, pages));
    if (pages <= 1) return first;
    return first + " ... " + escaped(page_path(entry.output, pages, pages)) + " (" +
           std::to_string(pages) + " pages)";
  }

  void Finished(Worker* worker, bool succeeded, int32 pages) {
    worker->process.ReadOutput();
    std::string said = worker->process.TakeOutput();
    const BatchEntry* entry = worker->job;
    worker->job = nullptr;
    if (succeeded)
      fReport.Converted(entry->input, WrittenName(*entry, pages), said);
    else
      fReport.Failed(entry->input, said, said.empty() ? "the conversion failed and said nothing" : "");
  }

  // A worker that ends holding a job fails that job; one killed before it could clean up
  // leaves its new file behind.
  void Ended(Worker* worker) {
    worker->process.ReadOutput();
    int waitStatus = worker->process.WaitStatus();
    if (WIFSIGNALED(waitStatus))
      remove_temporaries_of(worker->process.Id(), fOptions.outputDirectory);
    if (worker->job == nullptr) return;
    fReport.Failed(worker->job->input, worker->process.TakeOutput(), exit_text(waitStatus));
    worker->job = nullptr;
  }

  // Every worker asked to end (by `signal`, or by closing its channel) and given the grace to
  // remove its file, then made to; what one that did not end by itself left is removed.
  void EndWorkers(int signal) {
    for (Worker& worker : fWorkers) {
      worker.CloseChannel();
      if (signal != 0) worker.process.Signal(signal);
    }
    int64 deadline = now_in_milliseconds() + kEndingGrace;
    while (!fWorkers.empty() && now_in_milliseconds() < deadline) {
      std::vector<pollfd> ends;
      for (Worker& worker : fWorkers)
        if (worker.process.EndDescriptor() >= 0)
          ends.push_back({worker.process.EndDescriptor(), POLLIN, 0});
      int64 left = std::max<int64>(0, deadline - now_in_milliseconds());
      int wait = ends.size() == fWorkers.size() ? (int)left : kPollWithoutEndDescriptor;
      poll(ends.data(), ends.size(), wait);
      fWorkers.remove_if([this](Worker& worker) {
        worker.process.ReadOutput();
        if (!worker.process.Exited()) return false;
        if (WIFSIGNALED(worker.process.WaitStatus()))
          remove_temporaries_of(worker.process.Id(), fOptions.outputDirectory);
        return true;
      });
    }
    std::vector<pid_t> killed;
    for (Worker& worker : fWorkers) killed.push_back(worker.process.Id());
    fWorkers.clear();  // each killed and waited for as it goes
    for (pid_t pid : killed) remove_temporaries_of(pid, fOptions.outputDirectory);
  }

  int Stop() {
    EndWorkers(SIGTERM);
    fReport.Finish();
    fputs("translate: interrupted; what was not converted yet is left out\n", stderr);
    return kExitInterrupted;
  }

  const TranslatorImage& fImage;
  const Options& fOptions;
  std::vector<BatchEntry> fPlan;
  size_t fJobs;
  BatchReport fReport;
  std::deque<const BatchEntry*> fQueue;
  std::list<Worker> fWorkers;
  uint32 fLastJobId = 0;
  int fInterrupt = -1;
};

}  // namespace

int translate_batch(const TranslatorImage& image, const Options& options) {
  if (status_t status = make_directory(options.outputDirectory); status != B_OK) {
    report_status(options.outputDirectory, status);
    return kExitFailure;
  }
  int jobs = options.jobs > 0 ? options.jobs : core_count();
  BatchRun run(image, options, plan_batch(options), jobs, isatty(STDOUT_FILENO) == 1);
  return run.Run();
}
