// The host's DOS EPS header reader on arbitrary files: it refuses with a negative status and
// a message, or names a non-empty section inside the file, which the section stream then
// gives whole and nothing beyond it.
#include <string.h>

#include <vector>

#include "fuzz/fuzz_check.h"
#include "io/dos_eps_header.h"
#include "io/section_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  FileSection section;
  ReadProblem problem;
  status_t status = read_dos_eps_header(&source, &section, &problem);
  if (status != B_OK) {
    FUZZ_CHECK(status < 0);
    FUZZ_CHECK(problem.text[0] != '\0');
    return 0;
  }
  FUZZ_CHECK(section.offset >= (off_t)kDosEpsHeaderSize && section.length > 0);
  FUZZ_CHECK(section.offset + section.length <= (off_t)size);
  SectionStream stream(&source, section);
  std::vector<unsigned char> read((size_t)section.length + 16);
  FUZZ_CHECK(stream.Seek(0, SEEK_SET) == 0);
  ssize_t got = stream.Read(read.data(), read.size());
  FUZZ_CHECK(got == section.length);
  FUZZ_CHECK(memcmp(read.data(), data + section.offset, (size_t)got) == 0);
  FUZZ_CHECK(stream.Read(read.data(), read.size()) == 0);
  FUZZ_CHECK(stream.ReadAt(section.length - 1, read.data(), 8) == 1);
  FUZZ_CHECK(stream.Write("x", 1) < 0);
  return 0;
}
