// The batch's workers: forks of the batch process, which loaded the add-on and, where there
// are documents to render, warmed its interpreter once before the first fork; each file they
// write holds the bytes a conversion of that file alone writes.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "picture_files.h"
#include "support/interpreter_processes.h"
#include "translate_program.h"

namespace {

using host_test::directory_entries;
using host_test::library_entry;
using host_test::lines_of;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

constexpr auto kPatience = std::chrono::seconds(30);

// The batch's exit status, once it has ended; -1 where it was ended by a signal.
int wait_for(pid_t batch) {
  int status = 0;
  if (waitpid(batch, &status, 0) != batch) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of the pager add-on's record: "PID CALL ...".
struct RecordedCall {
  std::string pid;
  std::string call;  // the call and its fields
};

std::vector<RecordedCall> recorded_calls(const std::string& record) {
  std::vector<RecordedCall> calls;
  for (const std::string& line : lines_of(read_file(record))) {
    size_t space = line.find(' ');
    calls.push_back({line.substr(0, space), line.substr(space + 1)});
  }
  return calls;
}

struct WarmUpCase {
  const char* label;
  std::vector<std::pair<std::string, std::string>> files;  // leaf, content
  const char* type;
  const char* jobs;
  std::vector<std::string> environment;
  bool warmed;
};

// A document among the inputs, known by its first bytes whatever its name (PostScript, PDF,
// EPS with a DOS header), has the batch process itself convert a tiny document of its own
// once, before any worker converts anything, and however many workers there are; pictures
// alone, documents copied as EPS, or templates turned off, have it convert nothing. The pager add-on records which
// process makes each call.
TEST(HostBatchWorkersTest, DocumentsHaveTheBatchWarmTheAddOnOnceBeforeItsWorkers) {
  const std::string kPostScript = "%!PS\n", kPdf = "%PDF-1.4\n";
  const std::string kDosEps = host_test::dos_eps_file(host_test::DosEps{kPostScript});
  const WarmUpCase cases[] = {
      {"PostScript among pictures", {{"p1", "PICTURE"}, {"doc.bits", kPostScript}, {"p2", "PICTURE"}},
       "bits", "1", {}, true},
      {"PDF, three workers",
       {{"a", kPdf}, {"b", kPdf}, {"c", kPdf}, {"d", "PICTURE"}, {"e", "PICTURE"}}, "png", "3", {},
       true},
      {"a DOS EPS header", {{"doc", kDosEps}, {"p", "PICTURE"}}, "bits", "2", {}, true},
      {"pictures alone", {{"p1", "PICTURE"}, {"p2", "PICTURE"}, {"p3", "PICTURE"}}, "bits", "2", {},
       false},
      {"copied as EPS", {{"doc.ps", kPostScript}, {"p", "PICTURE"}}, "eps", "2", {}, false},
      {"templates off", {{"doc.ps", kPostScript}, {"p", "PICTURE"}}, "bits", "2",
       {"ORVENT_GS_TEMPLATES=0"}, false},
  };
  for (const WarmUpCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::vector<std::string> arguments = {"-a", host_test::test_add_on("pager.so"), "-t", c.type,
                                          "-j", c.jobs, "-o", dir.file("out")};
    for (const auto& [leaf, content] : c.files) {
      write_file(dir.file(leaf), content);
      arguments.push_back(dir.file(leaf));
    }
    std::vector<std::string> environment = c.environment;
    environment.push_back("PAGER_RECORD=" + dir.file("record"));
    pid_t batch = host_test::start_translate(host_test::NewFiles::kUnnamed, arguments,
                                             environment, dir.file("stdout"), dir.file("stderr"));
    ASSERT_GT(batch, 0);
    wait_for(batch);
    std::vector<RecordedCall> calls = recorded_calls(dir.file("record"));
    const std::string self = std::to_string(batch);
    size_t byBatch = (size_t)std::count_if(calls.begin(), calls.end(),
                                           [&](const RecordedCall& call) { return call.pid == self; });
    ASSERT_EQ(calls.size(), c.files.size() + byBatch) << read_file(dir.file("record"));
    EXPECT_EQ(byBatch, c.warmed ? 1u : 0u);
    if (c.warmed) {
      EXPECT_EQ(calls[0].pid, self) << "before any worker";
    }
  }
}

std::string link_target(const std::string& path) {
  char target[4096];
  ssize_t length = readlink(path.c_str(), target, sizeof(target));
  return length > 0 ? std::string(target, (size_t)length) : "";
}

std::string command_line(pid_t pid) {
  return read_file("/proc/" + std::to_string(pid) + "/cmdline");
}

// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat).
unsigned long long start_time(pid_t pid) {
  std::istringstream fields = orvent_test::stat_fields(pid);
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; number++) {
  }
  return std::stoull(field);
}

// The batch's children that are not the add-on's interpreters: its workers.
std::vector<pid_t> workers_of(pid_t batch) {
  std::vector<pid_t> templates = orvent_test::template_processes(batch), workers;
  for (pid_t child : orvent_test::children_of(batch))
    if (std::find(templates.begin(), templates.end(), child) == templates.end())
      workers.push_back(child);
  return workers;
}

bool process_is_gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// With Orvent and its interpreter, two documents that never end keep both workers busy. Each
// worker is a fork of the batch (its child, the same program with the same command line, where
// a program the batch ran would have its own), and the batch's one interpreter template was
// started before them. Interrupted, the batch ends them all the same.
TEST(HostBatchWorkersTest, WorkersAreForksOfTheBatchWhichStartedItsTemplateFirst) {
  TempDir dir;
  Names inputs;
  for (const char* leaf : {"endless1.ps", "endless2.ps"}) {
    inputs.push_back(dir.file(leaf));
    write_file(inputs.back(), "%!PS\n{} loop\n");
  }
  std::vector<std::string> arguments = {"-j", "2", "-o", dir.file("out")};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  pid_t batch = host_test::start_translate(host_test::NewFiles::kUnnamed, arguments,
                                           {library_entry()}, dir.file("stdout"),
                                           dir.file("stderr"));
  ASSERT_GT(batch, 0);
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while ((workers_of(batch).size() < 2 || orvent_test::template_processes(batch).empty()) &&
         std::chrono::steady_clock::now() < deadline)
    usleep(10 * 1000);
  std::vector<pid_t> workers = workers_of(batch);
  std::vector<pid_t> templates = orvent_test::template_processes(batch);
  EXPECT_EQ(workers.size(), 2u);
  EXPECT_EQ(templates.size(), 1u);
  const std::string program = link_target("/proc/" + std::to_string(batch) + "/exe");
  ASSERT_FALSE(program.empty());
  for (pid_t worker : workers) {
    SCOPED_TRACE(worker);
    EXPECT_EQ(link_target("/proc/" + std::to_string(worker) + "/exe"), program);
    EXPECT_EQ(command_line(worker), command_line(batch));
    if (!templates.empty()) {
      EXPECT_LE(start_time(templates[0]), start_time(worker));
    }
  }
  ASSERT_EQ(kill(batch, SIGTERM), 0);
  EXPECT_EQ(wait_for(batch), 130);
  for (pid_t worker : workers) EXPECT_TRUE(process_is_gone(worker)) << worker;
  EXPECT_EQ(directory_entries(dir.file("out")), Names{});
  EXPECT_EQ(read_file(dir.file("stderr")),
            "translate: interrupted; what was not converted yet is left out\n");
}

// Every kind the batch renders or reads, in one worker and in three: each file holds the bytes
// that translate IN OUT writes for its input alone, which starts an interpreter of its own.
TEST(HostBatchWorkersTest, EachFileHoldsTheBytesOfItsInputsConversionAlone) {
  Names inputs;
  for (const char* name : {"golfer.eps", "colorcir.ps", "gnuplot-landscape.pdf",
                           "groff-ls-man.ps", "photo-a6-gray-360dpi.png"}) {
    inputs.push_back(orvent_test::corpus_file(name));
    SKIP_WITHOUT_CORPUS(inputs.back());
  }
  TempDir dir;
  inputs.push_back(dir.file("sample.ps"));
  write_file(inputs.back(), host_test::sample_postscript());
  inputs.push_back(dir.file("bitmap.bits"));
  write_file(inputs.back(), host_test::sample_bitmap(7, 5));
  for (const char* type : {"png", "bits"}) {
    SCOPED_TRACE(type);
    const std::string extension = std::string(".") + type;
    Names alone;
    for (const std::string& input : inputs) {
      std::string leaf = input.substr(input.rfind('/') + 1);
      std::string out = dir.file("alone-" + leaf.substr(0, leaf.rfind('.')) + extension);
      orvent_test::ProgramResult single = host_test::run_translate({input, out}, {library_entry()});
      ASSERT_EQ(single.status, 0) << input << ": " << single.err;
      alone.push_back(read_file(out));
    }
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string("-j ") + jobs);
      std::string out = dir.file(std::string(type) + "-j" + jobs);
      std::vector<std::string> arguments = {"-t", type, "-j", jobs, "-o", out};
      arguments.insert(arguments.end(), inputs.begin(), inputs.end());
      orvent_test::ProgramResult result = host_test::run_translate(arguments, {library_entry()});
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      for (size_t i = 0; i < inputs.size(); i++) {
        std::string leaf = inputs[i].substr(inputs[i].rfind('/') + 1);
        std::string written = read_file(out + "/" + leaf.substr(0, leaf.rfind('.')) + extension);
        EXPECT_FALSE(written.empty()) << leaf;
        EXPECT_TRUE(written == alone[i]) << leaf;
      }
    }
  }
}

}  // namespace
