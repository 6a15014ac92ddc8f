// A translate that SIGKILL ends, which nothing can answer, leaves nothing beside OUT: its new
// file has no name while it is written. Where it has one (a file system without unnamed files,
// or the moment between linking the new file and renaming it over an OUT it replaces), the
// next run in the directory removes it, and nothing else that looks like it.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "translate_program.h"

namespace {

using host_test::directory_entries;
using host_test::kBothKindsOfNewFiles;
using host_test::new_files_label;
using host_test::NewFiles;
using host_test::run_translate;
using host_test::sample_bitmap;
using host_test::starts_with;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

constexpr char kHiddenPrefix[] = ".translate-";
constexpr char kOldContent[] = "the old content\n";
constexpr uid_t kOtherUser = 65534;  // nobody
// SIGKILL comes at these many moments, spread from the start to a little past the run's end.
constexpr int kMoments = 8;

pid_t dead_process() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string hidden_name(pid_t writer, const std::string& end) {
  return kHiddenPrefix + std::to_string(writer) + "-" + end;
}

// The hidden name's writer, or 0 for another name.
pid_t writer_in(const std::string& name) {
  if (!starts_with(name, kHiddenPrefix)) return 0;
  return (pid_t)atoi(name.c_str() + strlen(kHiddenPrefix));
}

int64_t now_in_microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

bool same_content(const std::string& a, const std::string& b) {
  FILE* first = fopen(a.c_str(), "rb");
  FILE* second = fopen(b.c_str(), "rb");
  bool same = first != nullptr && second != nullptr;
  std::vector<char> one(1 << 20), two(1 << 20);
  while (same) {
    size_t got = fread(one.data(), 1, one.size(), first);
    same = fread(two.data(), 1, two.size(), second) == got &&
           memcmp(one.data(), two.data(), got) == 0;
    if (got == 0) break;
  }
  if (first != nullptr) fclose(first);
  if (second != nullptr) fclose(second);
  return same;
}

// A conversion in the directory, which removes what killed writers left there.
void convert_next(NewFiles newFiles, const TempDir& dir) {
  write_file(dir.file("next.bits"), sample_bitmap(2, 2));
  orvent_test::ProgramResult next =
      run_translate(newFiles, {"-t", "eps", dir.file("next.bits"), dir.file("next.eps")});
  ASSERT_EQ(next.status, 0) << next.err;
  unlink(dir.file("next.bits").c_str());
  unlink(dir.file("next.eps").c_str());
}

// Killed at each moment, translate leaves OUT as it was or whole and new, and beside it no
// other name; but for a hidden name of its own, where new files are named, or where it was
// killed between linking its whole file and renaming it over the OUT it replaces, which the
// next run removes.
void expect_kills_leave_nothing(const std::string& in, const std::string& outLeaf,
                                const std::vector<std::string>& options,
                                const std::vector<std::string>& environment) {
  TempDir reference;
  std::string whole = reference.file(outLeaf);
  std::vector<std::string> measured = host_test::translate_command(NewFiles::kUnnamed);
  measured.insert(measured.end(), options.begin(), options.end());
  measured.insert(measured.end(), {in, whole});
  int64_t started = now_in_microseconds();
  orvent_test::ProgramResult complete = orvent_test::run_program(measured, environment);
  int64_t runTime = now_in_microseconds() - started;
  ASSERT_EQ(complete.status, 0) << complete.err;

  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    for (bool replacing : {false, true}) {
      for (int moment = 0; moment < kMoments; moment++) {
        int64_t delay = runTime * moment / (kMoments - 2);
        SCOPED_TRACE(testing::Message() << new_files_label(newFiles)
                                        << (replacing ? ", replacing OUT" : ", a new OUT")
                                        << ", SIGKILL after " << delay << " us of " << runTime);
        TempDir dir;
        std::string out = dir.file(outLeaf);
        if (replacing) write_file(out, kOldContent);
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {in, out});
        pid_t translate = host_test::start_translate(newFiles, arguments, environment);
        ASSERT_GT(translate, 0);
        usleep((useconds_t)delay);
        kill(translate, SIGKILL);
        ASSERT_EQ(waitpid(translate, nullptr, 0), translate);

        bool hidden = false;
        for (const std::string& name : directory_entries(dir.path())) {
          SCOPED_TRACE(name);
          if (name == outLeaf) {
            EXPECT_TRUE((replacing && read_file(out) == kOldContent) || same_content(out, whole));
          } else {
            hidden = true;
            EXPECT_EQ(writer_in(name), translate);
            if (newFiles == NewFiles::kUnnamed) {
              EXPECT_TRUE(replacing);
              EXPECT_TRUE(same_content(dir.file(name), whole));
            }
          }
        }
        if (hidden) convert_next(newFiles, dir);
        Names left = replacing ? Names{outLeaf} : Names{};
        if (!replacing && access(out.c_str(), F_OK) == 0) left = {outLeaf};
        EXPECT_EQ(directory_entries(dir.path()), left);
      }
    }
  }
}

TEST(HostKilledTest, ALargeEpsCopiedAsEpsLeavesNothingBesideOut) {
  TempDir scratch;
  std::string in = scratch.file("large.eps");
  FILE* file = fopen(in.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", file);
  std::string comments;
  while (comments.size() < (1 << 20)) comments += "% " + std::string(77, 'x') + "\n";
  for (int i = 0; i < 128; i++)
    ASSERT_EQ(fwrite(comments.data(), 1, comments.size(), file), comments.size());
  fputs("showpage\n", file);
  ASSERT_EQ(fclose(file), 0);
  expect_kills_leave_nothing(in, "out.eps", {"-t", "eps"}, {});
}

// Most of the run is the interpreter's, then the page is written.
TEST(HostKilledTest, ASlowRenderLeavesNothingBesideOut) {
  TempDir scratch;
  std::string in = scratch.file("slow.ps");
  write_file(in, "%!PS\n0 1 4000000 { pop } for\n"
                 "0 0 1 setrgbcolor 72 72 moveto 500 700 lineto 8 setlinewidth stroke showpage\n");
  expect_kills_leave_nothing(in, "out.png", {"--resolution", "200"},
                             {host_test::library_entry()});
}

// The add-on ends its own process by SIGKILL while it writes: an unnamed new file goes with
// the process; a named one stays until the next run in the directory.
TEST(HostKilledTest, AKilledConversionLeavesNothingOrWhatTheNextRunRemoves) {
  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    for (bool replacing : {false, true}) {
      SCOPED_TRACE(testing::Message() << new_files_label(newFiles)
                                      << (replacing ? ", replacing OUT" : ", a new OUT"));
      TempDir dir;
      write_file(dir.file("in"), "KILL here");
      if (replacing) write_file(dir.file("out"), kOldContent);
      Names kept = replacing ? Names{"in", "out"} : Names{"in"};
      orvent_test::ProgramResult killed =
          run_translate(newFiles, {"-a", host_test::test_add_on("careless.so"), "-t", "bits",
                                   dir.file("in"), dir.file("out")});
      EXPECT_EQ(killed.status, -1) << "translate was to be killed";
      Names left = directory_entries(dir.path());
      if (newFiles == NewFiles::kNamed) {
        ASSERT_EQ(left.size(), kept.size() + 1);
        EXPECT_TRUE(starts_with(left[0], kHiddenPrefix)) << left[0];
        left.erase(left.begin());
      }
      EXPECT_EQ(left, kept);
      convert_next(newFiles, dir);
      EXPECT_EQ(directory_entries(dir.path()), kept);
      if (replacing) {
        EXPECT_EQ(read_file(dir.file("out")), kOldContent);
      }
    }
  }
}

// What a later run removes: this user's regular files named as a writer that is gone names
// its new files. Not a running writer's, not a link (nor what it points at), not a directory,
// not another user's file, and no name that only looks like one.
TEST(HostKilledTest, ALaterRunRemovesOnlyTheFilesOfWritersThatAreGone) {
  pid_t gone = dead_process();
  pid_t running = getpid();
  const std::string removed[] = {hidden_name(gone, "abcdefghij"), hidden_name(gone, "0123456789"),
                                 hidden_name(dead_process(), "ABCDEFGHIJ")};
  const std::string keptFiles[] = {
      hidden_name(running, "abcdefghij"), hidden_name(gone, "abcdefghi"),
      hidden_name(gone, "abcdefghijk"),   hidden_name(gone, "abcde-ghij"),
      hidden_name(gone, "abcdefghij.png"), hidden_name(0, "abcdefghij"),
      std::string(kHiddenPrefix) + "-" + std::to_string(gone) + "-abcdefghij",
      std::string(kHiddenPrefix) + std::to_string(gone),
      "translate-" + std::to_string(gone) + "-abcdefghij", "picture.eps"};
  const std::string link = hidden_name(gone, "linkedlink");
  const std::string directory = hidden_name(gone, "adirectory");
  const std::string foreign = hidden_name(gone, "foreignown");

  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    SCOPED_TRACE(new_files_label(newFiles));
    TempDir dir, elsewhere;
    Names kept = {"in"};
    write_file(dir.file("in"), sample_bitmap(2, 2));
    for (const std::string& name : removed) write_file(dir.file(name), "left by a killed writer");
    for (const std::string& name : keptFiles) {
      write_file(dir.file(name), "not ours to remove");
      kept.push_back(name);
    }
    write_file(elsewhere.file("target"), kOldContent);
    ASSERT_EQ(symlink(elsewhere.file("target").c_str(), dir.file(link).c_str()), 0);
    ASSERT_EQ(mkdir(dir.file(directory).c_str(), 0700), 0);
    kept.insert(kept.end(), {link, directory});
    write_file(dir.file(foreign), "another user's");
    if (chown(dir.file(foreign).c_str(), kOtherUser, kOtherUser) == 0)
      kept.push_back(foreign);
    else
      unlink(dir.file(foreign).c_str());  // only root gives a file away, as on CI

    orvent_test::ProgramResult result =
        run_translate(newFiles, {"-t", "eps", dir.file("in"), dir.file("out.eps")});
    ASSERT_EQ(result.status, 0) << result.err;
    kept.push_back("out.eps");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(directory_entries(dir.path()), kept);
    EXPECT_EQ(read_file(elsewhere.file("target")), kOldContent);
  }
}

}  // namespace
