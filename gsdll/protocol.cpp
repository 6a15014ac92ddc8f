/*
 * Moves frames over a stream socket, where one call may transfer just part of what was asked.
 * send_frame gathers header, body and data, and send_all repeats until they are gone;
 * receive_message reads the same parts in that order through receive_exact, with one absolute
 * deadline for the whole message. ask_for_fork joins both directions into one exchange. After a
 * broken or timed-out read the stream may stand in the middle of a frame.
 */
#include "gsdll/protocol.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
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
    // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE, which by default
    // ends the process.
    ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Even a partial send has delivered the descriptor; attaching it to the rest would give the
    // peer a second one.
    fdPending = false;
    size_t left = (size_t)sent;
    // Drops the parts sent whole and moves into the one cut short: with a 12-byte header and an
    // 8-byte body, 15 bytes sent leave the last 5 of the body. An empty part is dropped here too.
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

void keep_descriptor(struct msghdr* header, os::UniqueFd* fd) {
  for (struct cmsghdr* cmsg = CMSG_FIRSTHDR(header); cmsg != nullptr;
       cmsg = CMSG_NXTHDR(header, cmsg)) {
    if (cmsg->cmsg_level != SOL_SOCKET || cmsg->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len includes the control header: where that takes 16 bytes, a length of 24 means two
    // descriptors.
    size_t count = (cmsg->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; i++) {
      int received;
      memcpy(&received, CMSG_DATA(cmsg) + i * sizeof(int), sizeof(int));
      // One descriptor per message; any other is dropped at once.
      if (!fd->Valid())
        fd->Reset(received);
      else
        close(received);
    }
  }
}

// Reads exactly `length` bytes.
Received receive_exact(int socket, void* buffer, size_t length, int64_t deadline_ms,
                       os::UniqueFd* fd) {
  char* at = static_cast<char*>(buffer);
  // A length of 0, as for a struct without fields, returns at once and does not wait for bytes
  // that will not come.
  while (length > 0) {
    Received ready = wait_readable(socket, deadline_ms);
    if (ready != Received::kMessage) return ready;
    struct iovec part = {at, length};
    // Room for more than one descriptor, so that extra ones are seen by keep_descriptor and
    // closed.
    alignas(struct cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    struct msghdr header {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Received::kBroken;
    keep_descriptor(&header, fd);
    at += got;
    length -= (size_t)got;
  }
  return Received::kMessage;
}

Carries carries(MessageType type) {
  switch (type) {
#define GSDLL_CARRIES_CASE(number, Struct, ReplyStruct, carried) \
  case MessageType::k##Struct:                                   \
    return Carries::carried;
    GSDLL_MESSAGES(GSDLL_CARRIES_CASE)
#undef GSDLL_CARRIES_CASE
  }
  return Carries::kNothing;
}

}  // namespace

Received wait_readable(int socket, int64_t deadline_ms) {
  for (;;) {
    int timeout = -1;
    if (deadline_ms != os::kNoDeadline) {
      int64_t left = deadline_ms - os::monotonic_ms();
      if (left <= 0) return Received::kTimedOut;
      // poll takes an int, so a distant deadline is waited for in slices: 125000 ms left becomes
      // 60000, 60000 and 5000. A slice that runs out, or a signal, goes round and works out the
      // time left anew.
      timeout = left > 60000 ? 60000 : (int)left;
    }
    struct pollfd watched = {socket, POLLIN, 0};
    int ready = poll(&watched, 1, timeout);
    if (ready < 0 && errno != EINTR) return Received::kBroken;
    if (ready > 0) return Received::kMessage;
  }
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

Received receive_message(int socket, Message* message, int64_t deadline_ms) {
  message->descriptor.Reset();
  FrameHeader& header = message->header;
  Received result = receive_exact(socket, &header, sizeof(header), deadline_ms,
                                  &message->descriptor);
  // The lengths come from the peer and must be checked before the reads below, which fill arrays
  // of just these sizes.
  if (result == Received::kMessage &&
      (header.bodyLength > kMaxBody || header.dataLength > kMaxData))
    result = Received::kBroken;
  if (result == Received::kMessage)
    result = receive_exact(socket, message->body, header.bodyLength, deadline_ms,
                           &message->descriptor);
  if (result == Received::kMessage)
    result = receive_exact(socket, message->data, header.dataLength, deadline_ms,
                           &message->descriptor);
  // Decided only now, because a descriptor may arrive with any part of the frame; a failed read
  // keeps none either.
  if (result != Received::kMessage || carries(header.type) == Carries::kNothing)
    message->descriptor.Reset();
  return result;
}

Forked ask_for_fork(int socket, Message* answer, int64_t deadline_ms, ForkedReply* reply) {
  if (!send_message(socket, ForkRequest{}) ||
      receive_message(socket, answer, deadline_ms) != Received::kMessage)
    return Forked::kLost;
  const ForkedReply* forked = answer->AsReplyTo<ForkRequest>();
  // An answer of another kind or size means the two sides are out of step, so it counts as lost,
  // not as a refusal.
  if (forked == nullptr) return Forked::kLost;
  *reply = *forked;
  return forked->pid > 0 && answer->descriptor.Valid() ? Forked::kCopy : Forked::kRefused;
}

}  // namespace gsdll
