// BBufferIO against a plain BMallocIO as the reference: the same long run of random calls on
// both (fixed seeds) must give the same answers, the same bytes read, and the same bytes in
// the end. Buffer bugs show here as the first call whose answer differs.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BufferIO.h>

#include "backing_stream.h"
#include "support/test_support.h"

namespace {

using kit_test::BackingKind;

constexpr size_t kBufferSizes[] = {1, 7, 16, 64};
constexpr unsigned kSeeds[] = {1, 2, 3, 20240601};
constexpr int kSteps = 3000;
constexpr int kLargestOffset = 300;

// kCount must stay last, because Step draws from 0 to kCount - 1.
enum class Call { kRead, kWrite, kReadAt, kWriteAt, kSeek, kSetSize, kGetSize, kFlush, kCount };

// Makes each call on the buffered stream and on the reference and compares the answers at once.
// The backing's bytes are compared only after a Flush, since until then they may lag behind.
class ModelRun {
 public:
  ModelRun(BackingKind kind, size_t bufferSize, unsigned seed)
      : fBacking(kit_test::make_backing(kind)),
        fBuffer(fBacking->Stream(), bufferSize, false),
        fRandom(seed),
        fLargestTransfer(3 * bufferSize + 5) {}

  // Runs the calls; stops at the first difference and says which call it was.
  void Run() {
    for (int step = 0; step < kSteps; step++) {
      std::string call = Step();
      EXPECT_EQ(fBuffer.Position(), fReference.Position());
      // HasFailure covers the whole test so far, not just this run, so a run begun after a failure
      // would stop at its first step.
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "the answers differ at step " << step << ": " << call;
        return;
      }
    }
    ASSERT_EQ(fBuffer.Flush(), B_OK);
    EXPECT_EQ(fBacking->Bytes(), orvent_test::contents(fReference));
  }

 private:
  // A seed repeats the same calls only with the same standard library, since the distribution's
  // algorithm is not fixed by the C++ standard.
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(fRandom); }

  std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    // Zero is left out, so a written byte is never mistaken for a zero fill.
    for (char& byte : bytes) byte = (char)Uniform(1, 255);
    return bytes;
  }

  // A size that is often tiny and sometimes larger than the buffer.
  size_t TransferSize() {
    // One draw in four ranges up to fLargestTransfer, 53 for a bufferSize of 16; the others give 0
    // to 4, so empty transfers occur too.
    return (size_t)(Uniform(0, 3) == 0 ? Uniform(0, (int)fLargestTransfer) : Uniform(0, 4));
  }

  std::string Step() {
    std::ostringstream said;
    switch ((Call)Uniform(0, (int)Call::kCount - 1)) {
      case Call::kRead: {
        size_t size = TransferSize();
        // Described before the call, because the call moves the position.
        said << "Read(" << size << ") at " << fReference.Position();
        std::string a(size, '\0'), b(size, '\0');
        ssize_t got = fBuffer.Read(a.data(), size);
        ssize_t want = fReference.Read(b.data(), size);
        EXPECT_EQ(got, want);
        // The bytes are compared only for an agreed positive count; a negative answer is an error
        // code and no length.
        if (got == want && got > 0) {
          EXPECT_EQ(a.substr(0, (size_t)got), b.substr(0, (size_t)want));
        }
        break;
      }
      case Call::kWrite: {
        std::string bytes = Bytes(TransferSize());
        said << "Write(" << bytes.size() << ") at " << fReference.Position();
        EXPECT_EQ(fBuffer.Write(bytes.data(), bytes.size()),
                  fReference.Write(bytes.data(), bytes.size()));
        break;
      }
      case Call::kReadAt: {
        off_t at = Uniform(0, kLargestOffset);
        size_t size = TransferSize();
        said << "ReadAt(" << at << ", " << size << ")";
        std::string a(size, '\0'), b(size, '\0');
        ssize_t got = fBuffer.ReadAt(at, a.data(), size);
        ssize_t want = fReference.ReadAt(at, b.data(), size);
        EXPECT_EQ(got, want);
        if (got == want && got > 0) {
          EXPECT_EQ(a.substr(0, (size_t)got), b.substr(0, (size_t)want));
        }
        break;
      }
      case Call::kWriteAt: {
        off_t at = Uniform(0, kLargestOffset);
        std::string bytes = Bytes(TransferSize());
        said << "WriteAt(" << at << ", " << bytes.size() << ")";
        EXPECT_EQ(fBuffer.WriteAt(at, bytes.data(), bytes.size()),
                  fReference.WriteAt(at, bytes.data(), bytes.size()));
        break;
      }
      case Call::kSeek: {
        static const uint32 kModes[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        uint32 mode = kModes[Uniform(0, 2)];
        // Absolute seeks start at -2 and relative ones reach back 60, so some targets fall before
        // the start, and both streams must answer those alike.
        off_t offset = mode == SEEK_SET ? Uniform(-2, kLargestOffset) : Uniform(-60, 60);
        said << "Seek(" << offset << ", " << mode << ") from " << fReference.Position();
        EXPECT_EQ(fBuffer.Seek(offset, mode), fReference.Seek(offset, mode));
        break;
      }
      case Call::kSetSize: {
        off_t size = Uniform(0, kLargestOffset);
        said << "SetSize(" << size << ")";
        EXPECT_EQ(fBuffer.SetSize(size), fReference.SetSize(size));
        break;
      }
      case Call::kGetSize: {
        // The two start values differ, so if neither call fills its variable the comparison still
        // fails.
        off_t got = -1, want = -2;
        said << "GetSize()";
        EXPECT_EQ(fBuffer.GetSize(&got), fReference.GetSize(&want));
        EXPECT_EQ(got, want);
        break;
      }
      case Call::kFlush:
      case Call::kCount: {
        said << "Flush()";
        EXPECT_EQ(fBuffer.Flush(), B_OK);
        EXPECT_EQ(fBacking->Bytes(), orvent_test::contents(fReference));
        break;
      }
    }
    return said.str();
  }

  // Must come before fBuffer, which is built on its stream and does not own it; the reverse order
  // of destruction then removes the buffer first.
  std::unique_ptr<kit_test::BackingStream> fBacking;
  BBufferIO fBuffer;
  BMallocIO fReference;
  std::mt19937 fRandom;
  size_t fLargestTransfer;
};

class BufferIOModelTest : public testing::TestWithParam<BackingKind> {};

TEST_P(BufferIOModelTest, AgreesWithAPlainMemoryStream) {
  for (size_t bufferSize : kBufferSizes)
    for (unsigned seed : kSeeds) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", seed " + std::to_string(seed));
      ModelRun(GetParam(), bufferSize, seed).Run();
      // Stops at the first failing pair, so the report shows one difference and not a string of
      // runs cut short by it.
      if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Backings, BufferIOModelTest,
                         testing::Values(BackingKind::kMemory, BackingKind::kFile),
                         [](const testing::TestParamInfo<BackingKind>& info) {
                           // GoogleTest uses this as the test's suffix, so names must be unique
                           // and hold only letters, digits and underscores.
                           return kit_test::backing_name(info.param);
                         });

}  // namespace
