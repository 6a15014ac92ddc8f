/*
 * Turns errno values into the kit's statuses, and statuses into their names and readable text.
 * Both directions are linear searches through constant tables, so nothing needs setting up and
 * threads can call in at will. The strings and rows handed out are static: callers keep the
 * pointers as long as they like and do not free them.
 */
#include <errno.h>

#include <Errors.h>

namespace {

// One errno value and the status that stands for it.
struct ErrnoStatus {
  int error;
  int32_t status;
};

// Several errno values may share a status, as EACCES and EPERM do, so the original value cannot be
// recovered from it. On Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so those
// rows serve both names.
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

// One row for each status the kit names; its words are those people know from the C
// library where the status stands for an errno value.
#define NAMED(status, text) {status, #status, text}
// The macro spells each name from the constant itself, so name and value cannot drift apart. The
// search stops at the first match, so a second row for the same status would not be found.
constexpr status_description kStatusDescriptions[] = {
    NAMED(B_OK, "No error"),
    NAMED(B_ERROR, "General failure"),
    NAMED(B_NO_MEMORY, "Out of memory"),
    NAMED(B_IO_ERROR, "Input/output error"),
    NAMED(B_PERMISSION_DENIED, "Permission denied"),
    NAMED(B_BAD_INDEX, "Index out of range"),
    NAMED(B_BAD_TYPE, "Wrong type"),
    NAMED(B_BAD_VALUE, "Invalid argument"),
    NAMED(B_MISMATCHED_VALUES, "Values that do not go together"),
    NAMED(B_NAME_NOT_FOUND, "Name not found"),
    NAMED(B_NAME_IN_USE, "Name already in use"),
    NAMED(B_TIMED_OUT, "Timed out"),
    NAMED(B_INTERRUPTED, "Interrupted"),
    NAMED(B_WOULD_BLOCK, "Operation would block"),
    NAMED(B_CANCELED, "Canceled"),
    NAMED(B_NO_INIT, "Not set up"),
    NAMED(B_BUSY, "Device or resource busy"),
    NAMED(B_NOT_ALLOWED, "Operation not allowed"),
    NAMED(B_BAD_DATA, "Bad data"),
    NAMED(B_UNSUPPORTED, "Not supported"),
    NAMED(B_BAD_THREAD_ID, "No such thread"),
    NAMED(B_BAD_IMAGE_ID, "No such loaded image"),
    NAMED(B_NOT_AN_EXECUTABLE, "Not an executable or library"),
    NAMED(B_MISSING_SYMBOL, "Missing symbol"),
    NAMED(B_BAD_HANDLER, "No such handler"),
    NAMED(B_BAD_PORT, "No such port"),
    NAMED(B_DUPLICATE_REPLY, "Replied twice"),
    NAMED(B_NO_DISPLAY, "No display"),
    NAMED(B_NO_TRANSLATOR, "No translator for this data"),
    NAMED(B_ILLEGAL_DATA, "Illegal data"),
    NAMED(B_FILE_ERROR, "Bad file descriptor"),
    NAMED(B_FILE_EXISTS, "File exists"),
    NAMED(B_ENTRY_NOT_FOUND, "No such file or directory"),
    NAMED(B_NAME_TOO_LONG, "File name too long"),
    NAMED(B_NOT_A_DIRECTORY, "Not a directory"),
    NAMED(B_DIRECTORY_NOT_EMPTY, "Directory not empty"),
    NAMED(B_DEVICE_FULL, "No space left on device"),
    NAMED(B_READ_ONLY_DEVICE, "Read-only file system"),
    NAMED(B_IS_A_DIRECTORY, "Is a directory"),
    NAMED(B_NO_MORE_FDS, "Too many open files"),
    NAMED(B_LINK_LIMIT, "Too many levels of symbolic links"),
    NAMED(B_FILE_TOO_LARGE, "File too large"),
    NAMED(B_BUFFER_OVERFLOW, "Buffer overflow"),
};
#undef NAMED

}  // namespace

// An errno value without a row keeps its number: E2BIG, 7 on Linux, becomes B_POSIX_ERROR_BASE +
// 7. Zero and negative values give B_ERROR, so a caller that passes errno after a failure does not
// get B_OK even when errno was left at 0.
extern "C" int32_t status_from_errno(int error) {
  for (const ErrnoStatus& entry : kErrnoStatuses)
    if (entry.error == error) return entry.status;
  return error > 0 ? B_POSIX_ERROR_BASE + error : B_ERROR;
}

namespace {

// Null means that the table has no row for the status; both lookups below pass that on as a null
// string.
const status_description* described(int32_t status) {
  for (const status_description& entry : kStatusDescriptions)
    if (entry.status == status) return &entry;
  return nullptr;
}

}  // namespace

// Gives the constant's spelling, such as "B_NO_INIT". The result must be checked for null before
// it is printed.
extern "C" const char* status_name(int32_t status) {
  const status_description* entry = described(status);
  return entry != nullptr ? entry->name : nullptr;
}

// Gives the words for people, such as "Not set up" for B_NO_INIT, or null as status_name does.
extern "C" const char* status_text(int32_t status) {
  const status_description* entry = described(status);
  return entry != nullptr ? entry->text : nullptr;
}

// Lets a caller walk the whole table, in the order written above rather than by value. `count` is
// written without a check, so it must not be null.
extern "C" const status_description* status_descriptions(size_t* count) {
  *count = sizeof(kStatusDescriptions) / sizeof(kStatusDescriptions[0]);
  return kStatusDescriptions;
}
