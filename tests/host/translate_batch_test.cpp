// translate -o DIR IN...: every input converted into DIR by long-lived workers side by side; a
// file that fails, crashes or would overwrite another's output is reported by name and the
// others go on; the outputs do not depend on the number of workers.
#include <gtest/gtest.h>
#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "translate_program.h"

extern char** environ;

namespace {

using host_test::contains;
using host_test::directory_entries;
using host_test::lines_of;
using host_test::run_translate;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

const std::string kWithFakeLibrary = host_test::fake_library_entry();

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(HostBatchTest, AFailingFileIsReportedByNameAndTheOthersAreConverted) {
  TempDir dir;
  write_file(dir.file("a.bits"), host_test::sample_bitmap(4, 3));
  write_file(dir.file("b.junk"), "no picture and no document\n");
  write_file(dir.file("c.ppm"), "P6 2 1 255\n\x01\x02\x03\x04\x05\x06");
  std::string out = dir.file("out");
  orvent_test::ProgramResult result = run_translate(
      {"-j", "2", "-o", out, dir.file("a.bits"), dir.file("b.junk"), dir.file("c.ppm")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "translate: " + dir.file("b.junk") + ": " + host_test::kUnknownKind + "\n");
  std::vector<std::string> lines = lines_of(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "translate: 2 converted, 1 failed");
  lines.pop_back();
  EXPECT_EQ(sorted(lines), (Names{"converted " + dir.file("a.bits") + " -> " + out + "/a.png",
                                  "converted " + dir.file("c.ppm") + " -> " + out + "/c.png",
                                  "failed " + dir.file("b.junk")}));
  EXPECT_EQ(directory_entries(out), (Names{"a.png", "c.png"}));
  EXPECT_TRUE(host_test::starts_with(read_file(out + "/a.png"), "\x89PNG"));
}

// Six inputs of several kinds, three types: one worker or three give the same files, and one
// worker takes the files in their order.
TEST(HostBatchTest, OneWorkerAndThreeWriteTheSameFiles) {
  TempDir dir;
  Names inputs;
  for (int i = 0; i < 4; i++) {
    inputs.push_back(dir.file("bitmap" + std::to_string(i) + ".bits"));
    write_file(inputs.back(), host_test::sample_bitmap(3 + i * 17, 2 + i * 5));
  }
  inputs.push_back(dir.file("doc.ps"));
  write_file(inputs.back(), host_test::sample_postscript());
  inputs.push_back(dir.file("picture.ppm"));
  write_file(inputs.back(), "P3 1 2 255 1 2 3 4 5 6\n");
  for (const char* type : {"png", "eps", "bits"}) {
    SCOPED_TRACE(type);
    std::vector<std::string> outputs;
    for (const char* jobs : {"1", "3"}) {
      std::string out = dir.file(std::string(type) + "-j" + jobs);
      std::vector<std::string> arguments = {"-t", type, "-j", jobs, "-o", out};
      arguments.insert(arguments.end(), inputs.begin(), inputs.end());
      orvent_test::ProgramResult result = run_translate(arguments, {kWithFakeLibrary});
      ASSERT_EQ(result.status, 0) << result.err;
      std::string all;
      for (const std::string& name : directory_entries(out)) all += name + "\n" + read_file(out + "/" + name);
      outputs.push_back(all);
      if (std::string(jobs) == "1") {
        std::vector<std::string> lines = lines_of(result.out);
        ASSERT_EQ(lines.size(), inputs.size() + 1);
        for (size_t i = 0; i < inputs.size(); i++)
          EXPECT_TRUE(contains(lines[i], " " + inputs[i])) << lines[i];
      }
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_TRUE(outputs[0] == outputs[1]);
  }
}

TEST(HostBatchTest, TheExtensionFollowsTheType) {
  TempDir dir;
  write_file(dir.file("in.bits"), host_test::sample_bitmap(2, 2));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "in.png"}, {{"-t", "png"}, "in.png"}, {{"-t", "ppm"}, "in.ppm"}, {{"-t", "eps"}, "in.eps"},
      {{"-t", "EPS "}, "in.eps"}, {{"-t", "bits"}, "in.bits"}, {{"-t", "any"}, "in.bits"},
  };
  for (const auto& [options, name] : cases) {
    SCOPED_TRACE(name);
    TempDir out;
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-o", out.path(), dir.file("in.bits")});
    ASSERT_EQ(run_translate(arguments).status, 0);
    EXPECT_EQ(directory_entries(out.path()), Names{name});
  }
}

TEST(HostBatchTest, TwoInputsOfOneOutputNameDoNotOverwriteEachOther) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("b").c_str(), 0755), 0);
  std::string first = dir.file("a/x.bits"), second = dir.file("b/x.ppm"), third = dir.file("y");
  write_file(first, host_test::sample_bitmap(2, 2));
  write_file(second, "P6 1 1 255\n\x01\x02\x03");
  write_file(third, host_test::sample_bitmap(1, 1));
  std::string out = dir.file("out");
  orvent_test::ProgramResult result =
      run_translate({"-t", "bits", "-j", "1", "-o", out, first, second, third});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: " + second + ": would write " + out + "/x.bits, as " + first +
                            " does; not converted\n");
  EXPECT_EQ(directory_entries(out), (Names{"x.bits", "y.bits"}));
  EXPECT_TRUE(read_file(out + "/x.bits") == host_test::sample_bitmap(2, 2));
}

// A worker stopped by a signal it can catch removes its new file itself; one that cannot
// catch it leaves nothing where its new file had no name, and a named one to the batch, which
// knows the worker's files by its process id.
TEST(HostBatchTest, AWorkerThatCrashesCostsOnlyItsFileAndLeavesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"STOP", "15 (Terminated)"},
      {"KILL", "9 (Killed)"},
  };
  for (host_test::NewFiles newFiles : host_test::kBothKindsOfNewFiles) {
    for (const auto& [mark, signal] : cases) {
      SCOPED_TRACE(testing::Message() << mark << ", " << host_test::new_files_label(newFiles));
      TempDir dir;
      write_file(dir.file("one"), "fine");
      write_file(dir.file("two"), std::string(mark) + " here");
      write_file(dir.file("three"), "fine too");
      std::string out = dir.file("out");
      orvent_test::ProgramResult result =
          run_translate(newFiles, {"-a", host_test::test_add_on("careless.so"), "-t", "bits",
                                   "-o", out, dir.file("one"), dir.file("two"), dir.file("three")});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "translate: " + dir.file("two") +
                                ": the conversion was stopped by signal " + signal + "\n");
      EXPECT_EQ(directory_entries(out), (Names{"one.bits", "three.bits"}));
      EXPECT_EQ(read_file(out + "/one.bits"), "copied\n");
    }
  }
}

TEST(HostBatchTest, TheDirectoryIsMadeWithItsParentsWhenMissingAndMustBeOne) {
  TempDir dir;
  write_file(dir.file("in.bits"), host_test::sample_bitmap(2, 2));
  for (const char* out : {"new", "a/b//c/", "a/b/d"}) {
    SCOPED_TRACE(out);
    orvent_test::ProgramResult made = run_translate({"-o", dir.file(out), dir.file("in.bits")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(directory_entries(dir.file(out)), Names{"in.png"});
  }

  orvent_test::ProgramResult onFile = run_translate({"-o", dir.file("in.bits"), dir.file("in.bits")});
  EXPECT_EQ(onFile.status, 1);
  EXPECT_EQ(onFile.err, "translate: " + dir.file("in.bits") + ": " + STATUS_TEXT(B_NOT_A_DIRECTORY) + "\n");
  EXPECT_EQ(onFile.out, "");
}

// A directory stands for the regular files directly in it, in name order: not its hidden
// files, not its subdirectories; with the files given by name beside it.
TEST(HostBatchTest, ADirectoryStandsForTheFilesDirectlyInItInNameOrder) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("pictures").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("pictures/sub").c_str(), 0755), 0);
  write_file(dir.file("pictures/b.bits"), host_test::sample_bitmap(2, 2));
  write_file(dir.file("pictures/a.ppm"), "P6 1 1 255\n\x01\x02\x03");
  write_file(dir.file("pictures/C.bits"), host_test::sample_bitmap(1, 2));
  write_file(dir.file("pictures/d.junk"), "junk");
  write_file(dir.file("pictures/.hidden.bits"), host_test::sample_bitmap(1, 1));
  write_file(dir.file("pictures/sub/deep.bits"), host_test::sample_bitmap(1, 1));
  write_file(dir.file("alone.bits"), host_test::sample_bitmap(3, 1));
  std::string out = dir.file("out");
  orvent_test::ProgramResult result =
      run_translate({"-j", "1", "-o", out, dir.file("alone.bits"), dir.file("pictures/")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(lines_of(result.out),
            (Names{"converted " + dir.file("alone.bits") + " -> " + out + "/alone.png",
                   "converted " + dir.file("pictures/C.bits") + " -> " + out + "/C.png",
                   "converted " + dir.file("pictures/a.ppm") + " -> " + out + "/a.png",
                   "converted " + dir.file("pictures/b.bits") + " -> " + out + "/b.png",
                   "failed " + dir.file("pictures/d.junk"), "translate: 4 converted, 1 failed"}));
  EXPECT_EQ(directory_entries(out), (Names{"C.png", "a.png", "alone.png", "b.png"}));
}

// A file whose name begins with a dash is handed to the worker as a file, never as an option
// (here, "-a" would take the next name for the add-on to load).
TEST(HostBatchTest, AnInputNamedLikeAnOptionIsAFile) {
  TempDir dir;
  write_file(dir.file("-a"), host_test::sample_bitmap(2, 2));
  write_file(dir.file("-l"), host_test::sample_bitmap(1, 1));
  orvent_test::ProgramResult result = orvent_test::run_program(
      {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" -o out -- -a -l", host_test::translate_path(),
       dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(directory_entries(dir.file("out")), (Names{"-a.png", "-l.png"}));
}

// The process ids of the calls the pager add-on recorded, call by call.
std::vector<std::string> recorded_processes(const std::string& record, const std::string& call) {
  std::vector<std::string> processes;
  for (const std::string& line : lines_of(read_file(record))) {
    size_t space = line.find(' ');
    if (line.compare(space + 1, call.size() + 1, call + " ") == 0)
      processes.push_back(line.substr(0, space));
  }
  return processes;
}

size_t distinct(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return (size_t)(std::unique(values.begin(), values.end()) - values.begin());
}

// N workers convert file after file: no process per file. A worker that dies in the middle of
// a file fails that file alone; a new worker takes the rest of the queue.
TEST(HostBatchTest, LongLivedWorkersTakeFileAfterFileAndADeadOneIsReplaced) {
  TempDir dir;
  std::vector<std::string> pictures;
  for (int i = 0; i < 6; i++) {
    pictures.push_back(dir.file("p" + std::to_string(i)));
    write_file(pictures.back(), "PICTURE");
  }
  write_file(dir.file("crash"), "CRASH");
  const std::string pager = host_test::test_add_on("pager.so");
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    std::string record = dir.file(std::string("record-") + jobs);
    std::vector<std::string> arguments = {"-a", pager, "-t", "bits", "-j", jobs, "-o", dir.file(std::string("out-") + jobs)};
    arguments.insert(arguments.end(), pictures.begin(), pictures.end());
    orvent_test::ProgramResult result = run_translate(arguments, {"PAGER_RECORD=" + record});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> workers = recorded_processes(record, "Translate");
    EXPECT_EQ(workers.size(), 6u);
    EXPECT_EQ(distinct(workers), (size_t)std::stoi(jobs));
  }
  std::string record = dir.file("record-crash");
  orvent_test::ProgramResult result = run_translate(
      {"-a", pager, "-t", "bits", "-j", "1", "-o", dir.file("out"), pictures[0], pictures[1],
       dir.file("crash"), pictures[2], pictures[3]},
      {"PAGER_RECORD=" + record});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: " + dir.file("crash") +
                            ": the conversion was stopped by signal 9 (Killed)\n");
  EXPECT_EQ(directory_entries(dir.file("out")), (Names{"p0.bits", "p1.bits", "p2.bits", "p3.bits"}));
  std::vector<std::string> workers = recorded_processes(record, "Translate");
  ASSERT_EQ(workers.size(), 5u);
  EXPECT_EQ(workers[0], workers[1]);
  EXPECT_EQ(workers[1], workers[2]) << "the crash is the first worker's third file";
  EXPECT_EQ(workers[3], workers[4]);
  EXPECT_NE(workers[2], workers[3]) << "a new worker takes the rest";
}

bool process_is_gone(const std::string& pid) {
  return kill((pid_t)std::stol(pid), 0) != 0 && errno == ESRCH;
}

// Interrupted with Ctrl-C or SIGTERM, sent to the batch alone, the batch ends its workers
// (which were writing), removes what they wrote and exits 130; before, the workers went on
// writing after the batch had gone. The two larger files go out first, though named last:
// the small picture is still waiting when the interrupt comes. The new files have no names
// while they are written, but where the file system cannot make them so.
TEST(HostBatchTest, AnInterruptedBatchEndsItsWorkersRemovesTheirFilesAndExits130) {
  for (auto [newFiles, signal] : {std::pair{host_test::NewFiles::kUnnamed, SIGINT},
                                  {host_test::NewFiles::kUnnamed, SIGTERM},
                                  {host_test::NewFiles::kNamed, SIGINT},
                                  {host_test::NewFiles::kNamed, SIGTERM}}) {
    SCOPED_TRACE(testing::Message() << strsignal(signal) << ", "
                                    << host_test::new_files_label(newFiles));
    TempDir dir;
    write_file(dir.file("hang1"), "HANG, and larger than the picture");
    write_file(dir.file("hang2"), "HANG, and larger than the picture");
    write_file(dir.file("later"), "PICTURE");
    std::string out = dir.file("out"), record = dir.file("record");
    pid_t batch = host_test::start_translate(
        newFiles,
        {"-a", host_test::test_add_on("pager.so"), "-t", "bits", "-j", "2", "-o", out,
         dir.file("later"), dir.file("hang1"), dir.file("hang2")},
        {"PAGER_RECORD=" + record}, dir.file("stdout"), dir.file("stderr"));
    ASSERT_GT(batch, 0);
    // Both workers in the middle of their files, their new files there.
    for (int wait = 0; wait < 1000 && recorded_processes(record, "Translate").size() < 2; wait++)
      usleep(10 * 1000);
    std::vector<std::string> workers = recorded_processes(record, "Translate");
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_EQ(directory_entries(out).size(), newFiles == host_test::NewFiles::kNamed ? 2u : 0u);
    ASSERT_EQ(kill(batch, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(batch, &status, 0), batch);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(directory_entries(out), Names{});
    for (const std::string& worker : workers) EXPECT_TRUE(process_is_gone(worker)) << worker;
    EXPECT_EQ(read_file(dir.file("stderr")), "translate: interrupted; what was not converted yet is left out\n");
    EXPECT_EQ(lines_of(read_file(dir.file("stdout"))), Names{"translate: 0 converted, 0 failed"});
  }
}

// translate on a terminal of its own: everything it printed there.
std::string run_on_terminal(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {host_test::translate_path()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int terminal;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  std::string seen;
  char buffer[4096];
  for (;;) {
    pollfd watched = {terminal, POLLIN, 0};
    if (poll(&watched, 1, 10000) <= 0) break;
    ssize_t got = read(terminal, buffer, sizeof(buffer));
    if (got <= 0) break;  // EIO once the program has ended
    seen.append(buffer, (size_t)got);
  }
  close(terminal);
  waitpid(pid, nullptr, 0);
  return seen;
}

TEST(HostBatchTest, OnATerminalOneProgressLineIsRedrawnInPlace) {
  TempDir dir;
  write_file(dir.file("a.bits"), host_test::sample_bitmap(2, 2));
  write_file(dir.file("b.bits"), host_test::sample_bitmap(3, 2));
  write_file(dir.file("c.junk"), "junk");
  std::string seen = run_on_terminal(
      {"-j", "1", "-o", dir.file("out"), dir.file("a.bits"), dir.file("b.bits"), dir.file("c.junk")});
  const std::string redraw = "\r\033[Ktranslate: ";
  EXPECT_TRUE(host_test::starts_with(seen, redraw + "0 converted, 0 failed, 3 left")) << seen;
  EXPECT_TRUE(contains(seen, redraw + "1 converted, 0 failed, 2 left")) << seen;
  EXPECT_TRUE(contains(seen, redraw + "2 converted, 0 failed, 1 left")) << seen;
  // The failure's line stands on a cleared line of its own, and the count goes on after it.
  EXPECT_TRUE(contains(seen, "\r\033[Ktranslate: " + dir.file("c.junk") + ": " + host_test::kUnknownKind))
      << seen;
  EXPECT_TRUE(host_test::contains(seen, redraw + "2 converted, 1 failed, 0 left\r\n")) << seen;
  EXPECT_FALSE(contains(seen, "converted " + dir.file("a.bits"))) << seen;
  EXPECT_EQ(directory_entries(dir.file("out")), (Names{"a.png", "b.png"}));
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Without Ghostscript, Orvent says so on standard output at each PostScript conversion: the
// batch's own conversion that warms the add-on says nothing, and the worker's words come out
// under the file's name, in the order a worker started on a pipe gives them, on a terminal too.
TEST(HostBatchTest, TheWarmUpSaysNothingAndAWorkerSaysWhatItsConversionSays) {
  TempDir dir;
  std::string document = dir.file("doc.ps");
  write_file(document, host_test::sample_postscript());
  const std::string refusal = "translate: " + document + ": " + host_test::kNoTranslator;
  const std::string unavailable = "translate: " + document + ": EPS detected but libgs unavailable";
  orvent_test::ProgramResult piped = run_translate({"-o", dir.file("out"), document});
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out, "failed " + document + "\ntranslate: 0 converted, 1 failed\n");
  EXPECT_EQ(piped.err, refusal + "\n" + unavailable + "\n");
  std::string seen = run_on_terminal({"-o", dir.file("out"), document});
  EXPECT_EQ(occurrences(seen, unavailable), 1u) << seen;
  EXPECT_LT(seen.find(refusal), seen.find(unavailable)) << seen;
}

// With several workers converting at once, each line a conversion said goes out under its
// file's name: Orvent's reason too, so that no reason can stand beside another file's name.
TEST(HostBatchTest, WhatEachConversionSaidGoesOutUnderItsOwnFilesName) {
  const std::string library = host_test::library_entry();
  TempDir dir;
  std::vector<std::string> arguments = {"-j", "4", "-o", dir.file("out")};
  for (int i = 1; i <= 8; i++) {
    std::string name = dir.file("bad" + std::to_string(i) + ".ps");
    write_file(name, "%!PS\nundefined" + std::to_string(i) + "\n");
    arguments.push_back(name);
  }
  orvent_test::ProgramResult result = run_translate(arguments, {library});
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> lines = lines_of(result.err);
  std::vector<std::string> expected;
  for (int i = 1; i <= 8; i++) {
    std::string name = dir.file("bad" + std::to_string(i) + ".ps");
    expected.push_back("translate: " + name + ": Orvent: /undefined in undefined" +
                       std::to_string(i));
    expected.push_back("translate: " + name + ": " + STATUS_TEXT(B_ILLEGAL_DATA));
  }
  EXPECT_EQ(sorted(lines), sorted(expected)) << result.err;
  // A file's lines stand together, the add-on's first.
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    if (!contains(lines[i], ": Orvent: /undefined")) continue;
    std::string name = lines[i].substr(0, lines[i].find(": Orvent: "));
    EXPECT_EQ(lines[i + 1].rfind(name + ": ", 0), 0u) << lines[i] << " / " << lines[i + 1];
  }
}

}  // namespace
