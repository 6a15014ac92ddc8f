// Status codes: their values, their names, and the statuses that stand for errno values.
#include <errno.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SupportDefs.h>

namespace {

// The kit's own list of the statuses it names, with their words: shared, not copied.
std::vector<status_description> described_statuses() {
  size_t count = 0;
  // The call returns the table's first row and stores the row count in count, so both are needed
  // to build the copy. Only the rows are copied: the name and text pointers still refer to the
  // kit's own strings.
  const status_description* table = status_descriptions(&count);
  return std::vector<status_description>(table, table + count);
}

// Values that are no status of the kit's.
const status_t kUnnamedStatuses[] = {
    1, 42, -2, B_GENERAL_ERROR_BASE + 0x0FFF, B_TRANSLATION_ERROR_BASE + 0x100, INT32_MAX};

struct ErrnoCase {
  int error;
  status_t status;
};

// EACCES and EPERM share one status, so the mapping cannot be turned round to get an errno back
// from a status.
const ErrnoCase kErrnoCases[] = {
    {ENOENT, B_ENTRY_NOT_FOUND},     {EACCES, B_PERMISSION_DENIED},
    {EPERM, B_PERMISSION_DENIED},    {ENOMEM, B_NO_MEMORY},
    {EEXIST, B_FILE_EXISTS},         {EISDIR, B_IS_A_DIRECTORY},
    {ENOTDIR, B_NOT_A_DIRECTORY},    {ENOSPC, B_DEVICE_FULL},
    {EINVAL, B_BAD_VALUE},           {EIO, B_IO_ERROR},
    {EINTR, B_INTERRUPTED},          {EAGAIN, B_WOULD_BLOCK},
    {ENAMETOOLONG, B_NAME_TOO_LONG}, {EROFS, B_READ_ONLY_DEVICE},
    {ETIMEDOUT, B_TIMED_OUT},
};

TEST(StatusCodesTest, NoTranslatorIsTheNegativeTranslationCode) {
  // The literal does not fit a signed 32-bit integer, so the cast is what makes it comparable: the
  // bits stay the same and the value reads as -2147465216.
  EXPECT_EQ(B_NO_TRANSLATOR, (int32)0x80004800);
  EXPECT_LT(B_NO_TRANSLATOR, 0);
  EXPECT_EQ(B_OK, 0);
  EXPECT_EQ(B_ERROR, -1);
}

TEST(StatusCodesTest, EveryFailureIsNegativeAndDistinctWithANameAndWordsOfItsOwn) {
  std::vector<status_description> statuses = described_statuses();
  // This must stop the test when it fails, because the next line reads row 0.
  ASSERT_GE(statuses.size(), 40u);
  EXPECT_EQ(statuses[0].status, B_OK);
  std::set<status_t> values;
  std::set<std::string> names, texts;
  for (const status_description& entry : statuses) {
    // The trace is set up before the null checks below, so it has to cope with a row that has no
    // name.
    SCOPED_TRACE(entry.name != nullptr ? entry.name : "(no name)");
    if (entry.status != B_OK) {
      EXPECT_LT(entry.status, 0);
    }
    // These two assertions come before the strncmp, strlen and set insertions, which would all
    // dereference a null pointer.
    ASSERT_NE(entry.name, nullptr);
    ASSERT_NE(entry.text, nullptr);
    EXPECT_TRUE(strncmp(entry.name, "B_", 2) == 0);
    EXPECT_GT(strlen(entry.text), 0u);
    // insert gives second as false when the value is already in the set. The names and texts are
    // held as std::string, so they are compared by content and two equal strings at different
    // addresses still count as duplicates.
    EXPECT_TRUE(values.insert(entry.status).second) << "the value stands twice";
    EXPECT_TRUE(names.insert(entry.name).second) << "the name stands twice";
    EXPECT_TRUE(texts.insert(entry.text).second) << "the words stand twice";
  }
}

TEST(StatusCodesTest, NamedCodesAreNamedAndToldInWords) {
  for (const status_description& entry : described_statuses()) {
    SCOPED_TRACE(entry.name);
    EXPECT_STREQ(status_name(entry.status), entry.name);
    EXPECT_STREQ(status_text(entry.status), entry.text);
  }
  // The words people know from the C library, for the statuses that stand for errno values.
  EXPECT_STREQ(status_text(B_ENTRY_NOT_FOUND), strerror(ENOENT));
  EXPECT_STREQ(status_text(B_DEVICE_FULL), strerror(ENOSPC));
  // Two errno values lead to this status, and its words are those of EACCES.
  EXPECT_STREQ(status_text(B_PERMISSION_DENIED), strerror(EACCES));
}

TEST(StatusCodesTest, OtherValuesHaveNoNameAndNoWords) {
  for (status_t status : kUnnamedStatuses) {
    EXPECT_EQ(status_name(status), nullptr) << status;
    EXPECT_EQ(status_text(status), nullptr) << status;
  }
}

TEST(StatusCodesTest, CommonErrnoValuesMapToTheirStatus) {
  for (const ErrnoCase& entry : kErrnoCases) {
    EXPECT_EQ(status_from_errno(entry.error), entry.status) << strerror(entry.error);
    EXPECT_NE(status_text(entry.status), nullptr) << strerror(entry.error) << " has no words";
  }
}

TEST(StatusCodesTest, UnmappedErrnoValuesStillFail) {
  // Holds the statuses that the table above expects. Each errno in the loop below must give a
  // negative status outside this set, so that a caller never takes, say, EDOM for a missing file.
  std::set<status_t> mapped;
  for (const ErrnoCase& entry : kErrnoCases) mapped.insert(entry.status);
  for (int error : {EDOM, ERANGE, EXDEV, ECHILD}) {
    status_t status = status_from_errno(error);
    EXPECT_LT(status, 0) << strerror(error);
    EXPECT_EQ(mapped.count(status), 0u) << strerror(error) << " looks like another error";
  }
  // No errno at all must not read as success either.
  EXPECT_LT(status_from_errno(0), 0);
}

}  // namespace
