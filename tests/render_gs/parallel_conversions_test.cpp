// Conversions on many threads of one host at once: each thread has an interpreter of its
// own, so each document gives the bytes it gives alone, and one that runs to its time limit
// holds up no other.
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The position in this list is the document's index in both tests: documents, results and the name
// printed on failure are all looked up by it.
const char* const kDocuments[] = {"golfer.eps", "colorcir.ps",  "escher.ps",
                                  "snowflak.ps", "alphabet.ps", "ridt91.eps",
                                  "gnuplot-sinc.eps", "text_graphic_image.pdf"};
// Repeated rounds make conversions overlap in different places, since the threads finish their
// documents at different times.
constexpr int kRounds = 3;

class ParallelConversionsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_antialiasing(4, 0); }
  void TearDown() override {
    // Cleared here rather than at the end of the test, so that a test left early by a failed
    // assertion does not pass its limit on to the next.
    unsetenv("ORVENT_GS_TIME_LIMIT");
    EXPECT_TRUE(orvent_test::interpreters_end());
  }
};

// Each document is first converted alone to get its expected bytes, then all are converted at
// once, one thread per document.
TEST_F(ParallelConversionsTest, EightThreadsGiveEachDocumentItsSingleThreadBytes) {
  std::vector<std::string> documents, alone;
  for (const char* name : kDocuments) {
    std::string path = orvent_test::corpus_file(name);
    SKIP_WITHOUT_CORPUS(path);
    documents.push_back(orvent_test::read_file(path));
    std::string stream;
    ASSERT_EQ(render_bytes(documents.back(), &stream), B_OK) << name;
    alone.push_back(stream);
  }
  size_t count = documents.size();
  // Both tables have their full size before a thread starts, so each thread writes only its own
  // row and needs no lock. Statuses begin as B_ERROR, so a conversion that never ran cannot pass.
  std::vector<std::vector<std::string>> streams(count, std::vector<std::string>(kRounds));
  std::vector<std::vector<status_t>> statuses(count, std::vector<status_t>(kRounds, B_ERROR));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < count; i++)
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; round++)
        statuses[i][round] = render_bytes(documents[i], &streams[i][round]);
    });
  // The results may be read only after every join.
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < count; i++)
    for (int round = 0; round < kRounds; round++) {
      SCOPED_TRACE(testing::Message() << kDocuments[i] << ", round " << round);
      EXPECT_EQ(statuses[i][round], B_OK);
      // Compared inside EXPECT_TRUE so that a failure prints this message and not two whole binary
      // streams.
      EXPECT_TRUE(streams[i][round] == alone[i]) << "the bytes differ from the single thread's";
    }
}

TEST_F(ParallelConversionsTest, ADocumentAtItsTimeLimitDelaysNoOtherThread) {
  constexpr int kLimitSeconds = 4;
  std::vector<std::string> documents;
  for (const char* name : kDocuments) {
    std::string path = orvent_test::corpus_file(name);
    SKIP_WITHOUT_CORPUS(path);
    documents.push_back(orvent_test::read_file(path));
  }
  // Set before any thread exists, because changing the environment while other threads read it is
  // a data race.
  setenv("ORVENT_GS_TIME_LIMIT", std::to_string(kLimitSeconds).c_str(), 1);
  // One start serves all threads. The documents are already in memory, so reading them does not
  // count.
  Clock::time_point start = Clock::now();
  Rendered endless;
  double endlessSeconds = 0;
  std::thread looping([&] {
    // The loop has no exit, so only the time limit can end this document.
    endless = render_telling("%!PS\n0 0 10 10 rectfill\n{} loop\n");
    endlessSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  });
  std::vector<double> finished(documents.size());
  std::vector<status_t> statuses(documents.size(), B_ERROR);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < documents.size(); i++)
    threads.emplace_back([&, i] {
      std::string stream;
      statuses[i] = render_bytes(documents[i], &stream);
      finished[i] = std::chrono::duration<double>(Clock::now() - start).count();
    });
  for (std::thread& thread : threads) thread.join();
  looping.join();
  EXPECT_EQ(endless.status, B_TIMED_OUT);
  EXPECT_EQ(endless.err, "Orvent: The document ran past the time limit and was stopped\n");
  // A tenth of a second is allowed for differences in timing: with a limit of 4, anything from 3.9
  // seconds passes.
  EXPECT_GE(endlessSeconds, kLimitSeconds - 0.1);
  for (size_t i = 0; i < documents.size(); i++) {
    SCOPED_TRACE(kDocuments[i]);
    EXPECT_EQ(statuses[i], B_OK);
    // Each is done long before the endless document is stopped.
    EXPECT_LT(finished[i], kLimitSeconds / 2.0);
  }
}

}  // namespace
