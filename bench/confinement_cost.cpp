// What the worker's sandbox costs to set up, in fresh processes, against the same processes
// setting up nothing: a `--single` worker (enter_sandbox, mount_own_temp_space, lock_down),
// and a copy forked from a template that entered the sandbox once (mount_own_temp_space,
// lock_down). Each step is timed inside the process; each process's whole life, from the fork
// to its being reaped (its namespaces torn down with it), is timed in pairs with a plain one,
// each first in turn. Figures: medians with their spread (lowest, highest), in milliseconds.
//
//   confinement-cost [RUNS]          (200 runs unless given)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gsdll/remove_tree.h"
#include "gsdll/worker/confinement.h"
#include "gsdll/worker/worker_sandbox.h"
#include "monotonic_clock.h"

namespace {

constexpr int kDefaultRuns = 200;
// The limit on what a single conversion in a fresh process may pay for it.
constexpr double kTargetMs = 5.0;

double now_ms() { return monotonic_now() * 1e3; }

struct Steps {
  double enter = 0, mount = 0, lock = 0;
};

// What a template set up, which a copy forked from it inherits.
gsdll_worker::SandboxState s_templateState;

// What a child measured of its steps, through a pipe.
struct Run {
  Steps steps;
  double life = 0;  // fork to reaped, measured by the parent
};

// Forks a child that sets up the sandbox, as a copy or as a `--single` worker, or nothing;
// it ends at once and is reaped.
Run run_child(bool confined, bool asCopy, const char* tempDir) {
  int report[2];
  if (pipe(report) != 0) exit(1);
  Run run;
  double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    Steps steps;
    if (confined) {
      gsdll_worker::SandboxPlan plan = gsdll_worker::worker_sandbox_plan(tempDir);
      gsdll_worker::SandboxState state = s_templateState;
      double t0 = now_ms();
      if (!asCopy) gsdll_worker::enter_sandbox(plan, &state);
      double t1 = now_ms();
      gsdll_worker::mount_own_temp_space(plan, &state);
      double t2 = now_ms();
      gsdll_worker::lock_down(plan, &state);
      double t3 = now_ms();
      steps = {t1 - t0, t2 - t1, t3 - t2};
      if ((state.applied & gsdll_worker::kAllLayers) != gsdll_worker::kAllLayers) {
        char text[128];
        gsdll_worker::describe_sandbox(state, text, sizeof(text));
        fprintf(stderr, "confinement-cost: not every layer holds: %s\n", text);
      }
    }
    (void)!write(report[1], &steps, sizeof(steps));
    _exit(0);
  }
  close(report[1]);
  if (read(report[0], &run.steps, sizeof(run.steps)) != (ssize_t)sizeof(run.steps)) exit(1);
  close(report[0]);
  waitpid(child, nullptr, 0);
  run.life = now_ms() - start;
  return run;
}

struct Figures {
  std::vector<double> enter, mount, lock, total, confinedLife, plainLife, difference;
};

// Runs in pairs, each first in turn.
Figures measure(int runs, bool asCopy, const char* tempDir) {
  Figures figures;
  for (int i = 0; i < runs; i++) {
    Run confined, plain;
    if (i % 2 == 0) {
      confined = run_child(true, asCopy, tempDir);
      plain = run_child(false, asCopy, tempDir);
    } else {
      plain = run_child(false, asCopy, tempDir);
      confined = run_child(true, asCopy, tempDir);
    }
    figures.enter.push_back(confined.steps.enter);
    figures.mount.push_back(confined.steps.mount);
    figures.lock.push_back(confined.steps.lock);
    figures.total.push_back(confined.steps.enter + confined.steps.mount + confined.steps.lock);
    figures.confinedLife.push_back(confined.life);
    figures.plainLife.push_back(plain.life);
    figures.difference.push_back(confined.life - plain.life);
  }
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string figure(const std::vector<double>& values) {
  char text[96];
  snprintf(text, sizeof(text), "%.3f [%.3f, %.3f]", median(values),
           *std::min_element(values.begin(), values.end()),
           *std::max_element(values.begin(), values.end()));
  return text;
}

void print(const char* title, const Figures& f, bool asCopy, bool withTarget) {
  printf("%s, %zu pairs (median [lowest, highest], ms)\n", title, f.total.size());
  if (!asCopy) printf("  enter_sandbox            %s\n", figure(f.enter).c_str());
  printf("  mount_own_temp_space     %s\n", figure(f.mount).c_str());
  printf("  lock_down                %s\n", figure(f.lock).c_str());
  printf("  all of it                %s\n", figure(f.total).c_str());
  printf("  a process, fork to reaped: confined %s, plain %s\n", figure(f.confinedLife).c_str(),
         figure(f.plainLife).c_str());
  printf("  what the sandbox adds to it %s", figure(f.difference).c_str());
  if (withTarget)
    printf("   target at most %.1f: %s", kTargetMs,
           median(f.difference) <= kTargetMs ? "yes" : "NO");
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? atoi(argv[1]) : kDefaultRuns;
  if (runs <= 0) runs = kDefaultRuns;
  char base[] = "/tmp/orvent-confinement-cost-XXXXXX";
  if (mkdtemp(base) == nullptr) return 1;
  std::string tempDir = std::string(base) + "/work";
  mkdir(tempDir.c_str(), 0700);
  setvbuf(stdout, nullptr, _IOLBF, 0);

  print("a worker of its own", measure(runs, false, tempDir.c_str()), false, true);
  // A template enters the sandbox once; its copies are measured from inside it.
  fflush(stdout);
  pid_t templatePid = fork();
  if (templatePid == 0) {
    gsdll_worker::SandboxPlan plan = gsdll_worker::worker_sandbox_plan(tempDir.c_str());
    gsdll_worker::enter_sandbox(plan, &s_templateState);
    gsdll_worker::filter_template(plan, &s_templateState);
    print("a copy of a template (once per conversion, forked ahead as a spare)",
          measure(runs, true, tempDir.c_str()), true, false);
    fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(templatePid, &status, 0);
  gsdll::remove_tree(base);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
