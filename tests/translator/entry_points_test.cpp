// Identify and Translate where no Ghostscript library is installed.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "formats/identity.h"
#include "render/gs_binding.h"
#include "support/bitmap_stream.h"
#include "support/expected_identity.h"
#include "support/failing_stream.h"
#include "support/recording_stream.h"
#include "support/test_support.h"
#include "translator/entry_points.h"

namespace {

using orvent_test::bitmap_stream;
using orvent_test::contents;
using orvent_test::FailingStream;
using orvent_test::kExpectedBitmap;
using orvent_test::RecordingStream;

// Pins down what the two entry points answer when PostScript cannot be rendered: which sources are
// recognised by their first bytes, which are refused, and how the copy and the EPS writer report
// failures. Info structures start out filled with a marker byte, so a refusing Identify can be
// shown to have left them alone. Streams that record or fail serve as source or destination where
// the size of writes, or the status of a broken read or write, matters. Captured standard output
// and error are compared whole, so one message too many fails a test.
constexpr uint32 kTypes[] = {0, EPS_FORMAT, B_TRANSLATOR_BITMAP, 'TEXT'};

struct Source {
  const char* label;
  std::string bytes;
  bool recognised;  // of either kind
};

const Source kUnrecognised[] = {
    {"empty", "", false},
    {"one byte", "%", false},
    {"three bytes", "%!P", false},  // "%!" needs only two, but recognition reads four
    {"PD then not F", "%PDx rest", false},
    {"magic stored little-endian", "stib", false},
    {"plain text", "hello world", false},
    {"percent then space", "% !PS", false},
};

// Goes through the virtual Write, so a RecordingStream lists this filling in its own fWrites; its
// count of reads is not touched.
void fill_stream(BMallocIO* stream, const std::string& bytes) {
  stream->Write(bytes.data(), bytes.size());
  stream->Seek(0, SEEK_SET);
}

translator_info marked_info() {
  translator_info info;
  // Zeroes would hide a field that was cleared; 0xAB differs from both an empty string and a zero
  // number.
  memset(&info, 0xAB, sizeof(info));
  return info;
}

bool untouched(const translator_info& info) {
  translator_info marked = marked_info();
  return memcmp(&info, &marked, sizeof(info)) == 0;
}

TEST(RecognitionTest, UnrecognisedSourcesAreRefusedForEveryType) {
  for (const Source& source : kUnrecognised)
    for (uint32 type : kTypes) {
      SCOPED_TRACE(std::string(source.label) + " type " + std::to_string(type));
      BMallocIO in;
      fill_stream(&in, source.bytes);
      translator_info info = marked_info();
      EXPECT_EQ(Identify(&in, nullptr, nullptr, &info, type), B_NO_TRANSLATOR);
      EXPECT_TRUE(untouched(info));
      BMallocIO out;
      EXPECT_EQ(Translate(&in, nullptr, nullptr, type, &out), B_NO_TRANSLATOR);
      // A refusal must come before the first write to the destination.
      EXPECT_EQ(out.BufferLength(), 0u);
    }
}

TEST(RecognitionTest, ReadErrorIsLikeAShortSource) {
  RecordingStream in;
  fill_stream(&in, "bits and more");
  // Set after the filling, so the very first read fails although the bytes would be recognised;
  // the answer is B_NO_TRANSLATOR, not the read's own status.
  in.fFailReadsAfter = 0;
  translator_info info = marked_info();
  EXPECT_EQ(Identify(&in, nullptr, nullptr, &info, 0), B_NO_TRANSLATOR);
  BMallocIO out;
  EXPECT_EQ(Translate(&in, nullptr, nullptr, 0, &out), B_NO_TRANSLATOR);
}

TEST(IdentifyTest, BitmapStreamIsClaimedWithItsOwnName) {
  for (uint32 type : {0u, (uint32)EPS_FORMAT, (uint32)B_TRANSLATOR_BITMAP}) {
    SCOPED_TRACE(type);
    BMallocIO in;
    fill_stream(&in, bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4)));
    in.Seek(17, SEEK_SET);  // anywhere: Identify rewinds
    translator_info info = marked_info();
    ASSERT_EQ(Identify(&in, nullptr, nullptr, &info, type), B_OK);
    orvent_test::expect_identified(info, kExpectedBitmap);
    // The host's id and the bytes behind each string stay as they were.
    translator_info marked = marked_info();
    EXPECT_EQ(info.translator, marked.translator);
    EXPECT_EQ((uint8)info.name[strlen(kExpectedBitmap.identifiedName) + 1], 0xAB);
    EXPECT_EQ((uint8)info.MIME[strlen(kExpectedBitmap.mime) + 1], 0xAB);
    // Only the four recognised bytes have been read, counted from the start and not from 17.
    EXPECT_EQ(in.Position(), 4);
  }
}

TEST(IdentifyTest, PostScriptIsRefusedWithoutTheLibrary) {
  for (const char* text : {"%!PS-Adobe-3.0\n", "%!", "%!\x01\x02", "%PDF-1.4\n"})
    for (uint32 type : kTypes) {
      BMallocIO in;
      fill_stream(&in, text);
      translator_info info = marked_info();
      EXPECT_EQ(Identify(&in, nullptr, nullptr, &info, type), B_NO_TRANSLATOR) << text;
      EXPECT_TRUE(untouched(info));
    }
  // The tries above leave the image negative, the mark that no library is loaded.
  EXPECT_LT(libgs_image, 0);
}

TEST(TranslateTest, PostScriptToBitmapWithoutTheLibrarySaysSoOnce) {
  for (uint32 type : {0u, (uint32)B_TRANSLATOR_BITMAP}) {
    BMallocIO in, out;
    fill_stream(&in, "%!PS\nshowpage\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Translate(&in, nullptr, nullptr, type, &out), B_NO_TRANSLATOR);
    // The message is expected once for each Translate call, not once for the process, since both
    // types look for it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EPS detected but libgs unavailable\n");
    EXPECT_EQ(out.BufferLength(), 0u);
  }
}

TEST(TranslateTest, OtherRequestedTypesAreRefused) {
  for (const std::string& bytes : {std::string("%!PS\n"), bitmap_stream(1, 1, "abcd")}) {
    BMallocIO in, out;
    fill_stream(&in, bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Translate(&in, nullptr, nullptr, 'TEXT', &out), B_NO_TRANSLATOR);
    // No message: a type that is not served is refused without blaming the library.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(out.BufferLength(), 0u);
  }
}

// The copy: the four recognised bytes, then the rest in blocks of at most 4096.
TEST(TranslateTest, SameKindIsCopiedExactly) {
  struct Case {
    const char* label;
    uint32 type;
    std::string bytes;
  };
  // 5 + 10000 bytes take more than two blocks: writes of 4, 4096, 4096 and 1809.
  std::string big_postscript = "%!PS\n" + std::string(10000, 'x');
  std::string big_bitmap = bitmap_stream(64, 40, std::string(64 * 40 * 4, '\x7f'));
  const Case cases[] = {
      {"PostScript, four bytes", EPS_FORMAT, "%!PS"},
      {"PostScript, five bytes", EPS_FORMAT, "%!PS\n"},
      {"PDF", EPS_FORMAT, "%PDF-1.4 \xff\xfe binary"},
      {"PostScript, 10005 bytes", EPS_FORMAT, big_postscript},
      {"bitmap as bitmap", B_TRANSLATOR_BITMAP, big_bitmap},
      {"bitmap as any", 0, big_bitmap},
      {"bitmap magic alone", 0, "bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingStream in, out;
    fill_stream(&in, c.bytes);
    ASSERT_EQ(Translate(&in, nullptr, nullptr, c.type, &out), B_OK);
    EXPECT_EQ(contents(out), c.bytes);
    ASSERT_FALSE(out.fWrites.empty());
    EXPECT_EQ(out.fWrites.front(), 4u);
    for (size_t size : out.fWrites) EXPECT_LE(size, 4096u);
  }
}

TEST(TranslateTest, CopyWritesFromTheDestinationsPosition) {
  BMallocIO in, out;
  fill_stream(&in, "%!PS\nfoo");
  out.Write("0123456789", 10);
  out.Seek(2, SEEK_SET);
  ASSERT_EQ(Translate(&in, nullptr, nullptr, EPS_FORMAT, &out), B_OK);
  // The eight bytes land on positions 2 to 9, over "23456789"; the first two stay.
  EXPECT_EQ(contents(out), "01%!PS\nfoo");
}

// A read error is no end of the source: the copy fails with the read's status.
TEST(TranslateTest, ReadErrorFailsTheCopyWithItsStatus) {
  RecordingStream in, out;
  fill_stream(&in, "%!PS\n" + std::string(9000, 'y'));
  in.fFailReadsAfter = 2;  // the recognition read, one block, then an error
  EXPECT_EQ(Translate(&in, nullptr, nullptr, EPS_FORMAT, &out), in.fFailReadStatus);
  // Both good reads were written before the error: 4 + 4096 = 4100 bytes, which is the 5-byte
  // first line and 4095 of the y's.
  EXPECT_EQ(contents(out), "%!PS\n" + std::string(4095, 'y'));
  EXPECT_EQ(in.fReads, 2u);  // no read after the failed one
}

// A failed write ends the copy at once with the destination's status; a short write is
// B_ERROR.
TEST(TranslateTest, FailedWritesStopTheCopyWithTheirStatus) {
  struct Kind {
    const char* label;
    uint32 type;
    std::string bytes;  // copied in writes of 4, 4096, 4096 and the rest
  };
  const Kind kinds[] = {
      {"PostScript", EPS_FORMAT, "%!PS\n" + std::string(9000, 'y')},
      {"bitmap", 0, bitmap_stream(48, 48, std::string(48 * 48 * 4, '\x5a'))},
  };
  for (const Kind& kind : kinds) {
    const size_t size = kind.bytes.size();
    // For the PostScript source of 9005 bytes the limits are 0, 4502 and 9004. At 4502 the writes
    // of 4 and 4096 fit and the next one fails: with a status the stream keeps 4100 bytes, with a
    // short write 4502. At 9004 the last write, of 809 bytes, misses by one.
    const size_t places[] = {0, size / 2, size - 1};  // the header, the middle, the last byte
    for (size_t limit : places)
      for (const orvent_test::WriteFailure& failure : orvent_test::kWriteFailures) {
        SCOPED_TRACE(testing::Message() << kind.label << ", limit " << limit << ", answer "
                                        << failure.answer);
        BMallocIO in;
        fill_stream(&in, kind.bytes);
        // Each failure needs a new stream, since a stream goes on failing after its first failure.
        FailingStream out(limit, failure.answer);
        EXPECT_EQ(Translate(&in, nullptr, nullptr, kind.type, &out), failure.expected);
        EXPECT_TRUE(out.StoppedAtTheFailure(kind.bytes));
      }
  }
}

TEST(TranslateTest, BitmapToEpsGoesToTheWriter) {
  BMallocIO in, out;
  fill_stream(&in, bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4)));
  ASSERT_EQ(Translate(&in, nullptr, nullptr, EPS_FORMAT, &out), B_OK);
  std::string eps = contents(out);
  // rfind from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
  // The pixel's first three bytes come out in reverse order as hex digits and the fourth, FF, is
  // left out; the line breaks show that nothing else stands on the line.
  EXPECT_NE(eps.find("\n302010\n"), std::string::npos);
}

TEST(TranslateTest, WriterFailureComesBackUnchanged) {
  BMallocIO in, out;
  fill_stream(&in, orvent_test::bitmap_stream(1, 1, "abcd", 3));  // no colour space it takes
  testing::internal::CaptureStderr();
  EXPECT_EQ(Translate(&in, nullptr, nullptr, EPS_FORMAT, &out), B_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Orvent: Unsupported color_space\n");
  // No part of an EPS header may have gone out before the refusal.
  EXPECT_EQ(out.BufferLength(), 0u);
}

}  // namespace
