#include "gsdll/protocol.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace gsdll {

namespace {

// Writes all of the iovecs; the descriptor rides with the first byte.
bool send_all(int socket, struct iovec* parts, int count, int fd) {
  alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  bool fdPending = fd >= 0;
  while (count > 0) {
    struct msghdr header {};
    header.msg_iov = parts;
    header.msg_iovlen = (size_t)count;
    if (fdPending) {
      memset(control, 0, sizeof(control));
      header.msg_control = control;
      header.msg_controllen = sizeof(control);
      struct cmsghdr* cmsg = CMSG_FIRSTHDR(&header);
      cmsg->cmsg_level = SOL_SOCKET;
      cmsg->cmsg_type = SCM_RIGHTS;
      cmsg->cmsg_len = CMSG_LEN(sizeof(int));
      memcpy(CMSG_DATA(cmsg), &fd, sizeof(int));
    }
    ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    fdPending = false;
    size_t left = (size_t)sent;
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      parts++;
      count--;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return true;
}

}  // namespace

int wait_readable(int socket, int64_t deadline_ms) {
  for (;;) {
    int timeout = -1;
    if (deadline_ms >= 0) {
      int64_t left = deadline_ms - monotonic_ms();
      if (left <= 0) return -1;
      timeout = left > 60000 ? 60000 : (int)left;
    }
    struct pollfd watched = {socket, POLLIN, 0};
    int ready = poll(&watched, 1, timeout);
    if (ready < 0 && errno != EINTR) return 0;
    if (ready > 0) return 1;
  }
}

namespace {

void keep_descriptor(struct msghdr* header, int* fd) {
  for (struct cmsghdr* cmsg = CMSG_FIRSTHDR(header); cmsg != nullptr;
       cmsg = CMSG_NXTHDR(header, cmsg)) {
    if (cmsg->cmsg_level != SOL_SOCKET || cmsg->cmsg_type != SCM_RIGHTS) continue;
    size_t count = (cmsg->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; i++) {
      int received;
      memcpy(&received, CMSG_DATA(cmsg) + i * sizeof(int), sizeof(int));
      // One descriptor per message; any other is dropped at once.
      if (*fd < 0)
        *fd = received;
      else
        close(received);
    }
  }
}

// Reads exactly `length` bytes. 1 done, 0 broken, -1 deadline passed.
int receive_exact(int socket, void* buffer, size_t length, int64_t deadline_ms, int* fd) {
  char* at = static_cast<char*>(buffer);
  while (length > 0) {
    int ready = wait_readable(socket, deadline_ms);
    if (ready != 1) return ready;
    struct iovec part = {at, length};
    alignas(struct cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    struct msghdr header {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    keep_descriptor(&header, fd);
    at += got;
    length -= (size_t)got;
  }
  return 1;
}

}  // namespace

int64_t monotonic_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

bool send_frame(int socket, MessageType type, const void* body, uint32_t bodyLength,
                const void* data, uint32_t dataLength, int fd) {
  if (bodyLength > kMaxBody || dataLength > kMaxData || (dataLength > 0 && data == nullptr))
    return false;
  FrameHeader header = {type, bodyLength, dataLength};
  struct iovec parts[3] = {{&header, sizeof(header)},
                           {const_cast<void*>(body), bodyLength},
                           {const_cast<void*>(data), dataLength}};
  return send_all(socket, parts, dataLength > 0 ? 3 : 2, fd);
}

int receive_message(int socket, Message* message, int64_t deadline_ms) {
  message->fd = -1;
  FrameHeader& header = message->header;
  int result = receive_exact(socket, &header, sizeof(header), deadline_ms, &message->fd);
  if (result == 1 && (header.bodyLength > kMaxBody || header.dataLength > kMaxData)) result = 0;
  if (result == 1)
    result = receive_exact(socket, message->body, header.bodyLength, deadline_ms, &message->fd);
  if (result == 1)
    result = receive_exact(socket, message->data, header.dataLength, deadline_ms, &message->fd);
  if (result != 1 && message->fd >= 0) {
    close(message->fd);
    message->fd = -1;
  }
  return result;
}

}  // namespace gsdll
