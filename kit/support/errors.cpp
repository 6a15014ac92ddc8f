#include <errno.h>

#include <Errors.h>

namespace {

struct ErrnoStatus {
  int error;
  int32_t status;
};

constexpr ErrnoStatus kErrnoStatuses[] = {
    {ENOMEM, B_NO_MEMORY},        {EIO, B_IO_ERROR},
    {EACCES, B_PERMISSION_DENIED}, {EPERM, B_PERMISSION_DENIED},
    {EINVAL, B_BAD_VALUE},        {EINTR, B_INTERRUPTED},
    {EAGAIN, B_WOULD_BLOCK},      {EBUSY, B_BUSY},
    {ETIMEDOUT, B_TIMED_OUT},     {ENOENT, B_ENTRY_NOT_FOUND},
    {EEXIST, B_FILE_EXISTS},      {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ENOTDIR, B_NOT_A_DIRECTORY}, {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {ENOSPC, B_DEVICE_FULL},      {EDQUOT, B_DEVICE_FULL},
    {EROFS, B_READ_ONLY_DEVICE},  {EISDIR, B_IS_A_DIRECTORY},
    {EMFILE, B_NO_MORE_FDS},      {ENFILE, B_NO_MORE_FDS},
    {ELOOP, B_LINK_LIMIT},        {EFBIG, B_FILE_TOO_LARGE},
    {ESPIPE, B_NOT_ALLOWED},      {EBADF, B_FILE_ERROR},
    {ENOTSUP, B_UNSUPPORTED},
};

struct StatusName {
  int32_t status;
  const char* name;
};

#define NAMED(status) {status, #status}
constexpr StatusName kStatusNames[] = {
    NAMED(B_OK),
    NAMED(B_ERROR),
    NAMED(B_NO_MEMORY),
    NAMED(B_IO_ERROR),
    NAMED(B_PERMISSION_DENIED),
    NAMED(B_BAD_INDEX),
    NAMED(B_BAD_TYPE),
    NAMED(B_BAD_VALUE),
    NAMED(B_MISMATCHED_VALUES),
    NAMED(B_NAME_NOT_FOUND),
    NAMED(B_NAME_IN_USE),
    NAMED(B_TIMED_OUT),
    NAMED(B_INTERRUPTED),
    NAMED(B_WOULD_BLOCK),
    NAMED(B_CANCELED),
    NAMED(B_NO_INIT),
    NAMED(B_BUSY),
    NAMED(B_NOT_ALLOWED),
    NAMED(B_BAD_DATA),
    NAMED(B_UNSUPPORTED),
    NAMED(B_BAD_THREAD_ID),
    NAMED(B_BAD_IMAGE_ID),
    NAMED(B_NOT_AN_EXECUTABLE),
    NAMED(B_MISSING_SYMBOL),
    NAMED(B_BAD_HANDLER),
    NAMED(B_BAD_PORT),
    NAMED(B_DUPLICATE_REPLY),
    NAMED(B_NO_DISPLAY),
    NAMED(B_NO_TRANSLATOR),
    NAMED(B_ILLEGAL_DATA),
    NAMED(B_FILE_ERROR),
    NAMED(B_FILE_EXISTS),
    NAMED(B_ENTRY_NOT_FOUND),
    NAMED(B_NAME_TOO_LONG),
    NAMED(B_NOT_A_DIRECTORY),
    NAMED(B_DIRECTORY_NOT_EMPTY),
    NAMED(B_DEVICE_FULL),
    NAMED(B_READ_ONLY_DEVICE),
    NAMED(B_IS_A_DIRECTORY),
    NAMED(B_NO_MORE_FDS),
    NAMED(B_LINK_LIMIT),
    NAMED(B_FILE_TOO_LARGE),
    NAMED(B_BUFFER_OVERFLOW),
};
#undef NAMED

}  // namespace

extern "C" int32_t status_from_errno(int error) {
  for (const ErrnoStatus& entry : kErrnoStatuses)
    if (entry.error == error) return entry.status;
  return error > 0 ? B_POSIX_ERROR_BASE + error : B_ERROR;
}

extern "C" const char* status_name(int32_t status) {
  for (const StatusName& entry : kStatusNames)
    if (entry.status == status) return entry.name;
  return nullptr;
}
