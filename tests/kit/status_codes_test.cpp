// Status codes: their values, their names, and the statuses that stand for errno values.
#include <errno.h>
#include <string.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include <SupportDefs.h>

namespace {

struct NamedStatus {
  status_t status;
  const char* name;
};

#define NAMED(status) \
  { status, #status }
const NamedStatus kNamedStatuses[] = {
    NAMED(B_OK),
    NAMED(B_ERROR),
    NAMED(B_NO_MEMORY),
    NAMED(B_IO_ERROR),
    NAMED(B_PERMISSION_DENIED),
    NAMED(B_BAD_VALUE),
    NAMED(B_TIMED_OUT),
    NAMED(B_NO_INIT),
    NAMED(B_NOT_ALLOWED),
    NAMED(B_BAD_IMAGE_ID),
    NAMED(B_NOT_AN_EXECUTABLE),
    NAMED(B_MISSING_SYMBOL),
    NAMED(B_NO_TRANSLATOR),
    NAMED(B_ILLEGAL_DATA),
    NAMED(B_FILE_ERROR),
    NAMED(B_FILE_EXISTS),
    NAMED(B_ENTRY_NOT_FOUND),
    NAMED(B_NAME_TOO_LONG),
    NAMED(B_NOT_A_DIRECTORY),
    NAMED(B_DEVICE_FULL),
    NAMED(B_READ_ONLY_DEVICE),
    NAMED(B_IS_A_DIRECTORY),
    NAMED(B_BUFFER_OVERFLOW),
};
#undef NAMED

// Values that are no status of the kit's.
const status_t kUnnamedStatuses[] = {
    1, 42, -2, B_GENERAL_ERROR_BASE + 0x0FFF, B_TRANSLATION_ERROR_BASE + 0x100, INT32_MAX};

struct ErrnoCase {
  int error;
  status_t status;
};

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
  EXPECT_EQ(B_NO_TRANSLATOR, (int32)0x80004800);
  EXPECT_LT(B_NO_TRANSLATOR, 0);
  EXPECT_EQ(B_OK, 0);
  EXPECT_EQ(B_ERROR, -1);
}

TEST(StatusCodesTest, EveryFailureIsNegativeAndDistinct) {
  std::set<status_t> seen;
  for (const NamedStatus& entry : kNamedStatuses) {
    SCOPED_TRACE(entry.name);
    if (entry.status != B_OK) {
      EXPECT_LT(entry.status, 0);
    }
    EXPECT_TRUE(seen.insert(entry.status).second) << "the value stands twice";
  }
}

TEST(StatusCodesTest, NamedCodesAreNamed) {
  for (const NamedStatus& entry : kNamedStatuses) {
    const char* name = status_name(entry.status);
    ASSERT_NE(name, nullptr) << entry.name;
    EXPECT_STREQ(name, entry.name);
  }
}

TEST(StatusCodesTest, OtherValuesHaveNoName) {
  for (status_t status : kUnnamedStatuses) EXPECT_EQ(status_name(status), nullptr) << status;
}

TEST(StatusCodesTest, CommonErrnoValuesMapToTheirStatus) {
  for (const ErrnoCase& entry : kErrnoCases)
    EXPECT_EQ(status_from_errno(entry.error), entry.status) << strerror(entry.error);
}

TEST(StatusCodesTest, UnmappedErrnoValuesStillFail) {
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
