// A PDF handed to the adapter as a file (execute_file): the interpreter reads the file itself,
// read-only, and renders what the same bytes fed would give; what is no PDF file, or comes
// after bytes of the document, is refused with nothing changed, and is fed as ever. (That no
// document can read a descriptor's file through the path the PDF was read by is among the
// hostile documents' tests.)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

class GsdllDocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    ASSERT_NE(adapter().file, nullptr);
    reset_recording();
    fPdf = fScratch.file("three.pdf");
    // Page N has a square N * 100 points from the left.
    orvent_test::ProgramResult made = orvent_test::run_program(
        {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-o", fPdf,
         "-c", "1 1 3 { 100 mul 0 100 100 rectfill showpage } for"});
    ASSERT_EQ(made.status, 0) << made.err;
  }

  // The page, fed as bytes.
  Image Fed(const std::vector<std::string>& request = {}) {
    reset_recording();
    if (init_device("-sDEVICE=beos", 96, request) != 0) return Image();
    Conversion fed = convert("\n", orvent_test::read_file(fPdf));
    EXPECT_EQ(fed.end, 0);
    return Taken();
  }

  // The page, the document handed as the file open at `fd`.
  Image Handed(int fd, const std::vector<std::string>& request = {}) {
    reset_recording();
    if (init_device("-sDEVICE=beos", 96, request) != 0) return Image();
    FileConversion handed = convert_file("\n", fd);
    EXPECT_EQ(handed.file, 0);
    EXPECT_EQ(handed.end, 0);
    return Taken();
  }

  Image Taken() {
    adapter().exit();
    return recording().snapshot != nullptr ? image_of(*recording().snapshot) : Image();
  }

  orvent_test::TempDir fScratch;
  std::string fPdf;
};

bool same(const Image& a, const Image& b) {
  return a.Valid() && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Opened for reading and writing, or read to the middle: the interpreter reads the file from
// its start, and the caller's offset is left where it was.
TEST_F(GsdllDocumentFileTest, APdfFileRendersAsItsBytesFedAndItsOffsetStays) {
  for (const std::vector<std::string>& request :
       std::vector<std::vector<std::string>>{{}, {"-dFirstPage=3"}, {"-r150"}}) {
    SCOPED_TRACE(request.empty() ? "page 1" : request[0]);
    Image fed = Fed(request);
    ASSERT_TRUE(fed.Valid());
    EXPECT_EQ(recording().Count(GSDLL_DOCUMENT_PAGES, 3), 1);
    for (int mode : {O_RDONLY, O_RDWR}) {
      int fd = open(fPdf.c_str(), mode | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
      EXPECT_TRUE(same(Handed(fd, request), fed));
      EXPECT_EQ(recording().Count(GSDLL_DOCUMENT_PAGES, 3), 1);
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 100);
      close(fd);
    }
  }
}

// What is not a PDF file is refused with nothing changed: the document is then fed as ever.
TEST_F(GsdllDocumentFileTest, WhatIsNoPdfFileIsRefusedAndTheDocumentIsFedAfter) {
  const std::string postscript = fScratch.file("page.ps");
  orvent_test::write_file(postscript, "%!PS\n0 0 100 100 rectfill showpage\n");
  const std::string empty = fScratch.file("empty");
  orvent_test::write_file(empty, "");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  std::string pdf = orvent_test::read_file(fPdf);
  // Small enough to be held by the pipe whole.
  ASSERT_LT(pdf.size(), 16384u);
  ASSERT_EQ(write(ends[1], pdf.data(), pdf.size()), (ssize_t)pdf.size());
  Image fed = Fed();
  ASSERT_TRUE(fed.Valid());
  struct Case {
    const char* label;
    int fd;
  } cases[] = {
      {"PostScript", open(postscript.c_str(), O_RDONLY | O_CLOEXEC)},
      {"an empty file", open(empty.c_str(), O_RDONLY | O_CLOEXEC)},
      {"a pipe holding a PDF", ends[0]},
      {"a directory", open(fScratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)},
      {"no descriptor", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reset_recording();
    ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
    FileConversion refused = convert_file("\n", c.fd);
    EXPECT_EQ(refused.file, GSDLL_OUT_OF_ORDER);
    for (size_t offset = 0; offset < pdf.size(); offset += 32767)
      EXPECT_EQ(adapter().cont(pdf.data() + offset, (int)std::min<size_t>(32767, pdf.size() - offset)), 0);
    EXPECT_EQ(adapter().end(), 0);
    EXPECT_TRUE(same(Taken(), fed));
    if (c.fd >= 0) close(c.fd);
  }
  close(ends[1]);

  // After bytes of the document, a file is no longer taken.
  int fd = open(fPdf.c_str(), O_RDONLY | O_CLOEXEC);
  reset_recording();
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  adapter().begin();
  adapter().cont("\n", 1);
  EXPECT_EQ(adapter().cont(pdf.data(), 10), 0);
  EXPECT_EQ(adapter().file(fd), GSDLL_OUT_OF_ORDER);
  for (size_t offset = 10; offset < pdf.size(); offset += 32767)
    adapter().cont(pdf.data() + offset, (int)std::min<size_t>(32767, pdf.size() - offset));
  EXPECT_EQ(adapter().end(), 0);
  EXPECT_EQ(recording().Count(GSDLL_DOCUMENT_PAGES, 3), 1);
  adapter().exit();
  close(fd);
}

}  // namespace
}  // namespace adapter_test
