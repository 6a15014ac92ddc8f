/*
 * Carries jobs and answers between a batch and a worker as whole packets over a socket pair.
 * send_job and send_done go through send_packet, receive_job and receive_done through
 * receive_packet, which sorts the outcome into message, nothing, closed or broken. The receivers
 * then check kind and size before they report a message. The batch's end does not block, so only
 * there is kNothing an ordinary answer.
 */
#include "worker_protocol.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <vector>

namespace {

status_t last_error() { return status_from_errno(errno); }

// One whole packet; MSG_NOSIGNAL, so that a peer that is gone makes a failure, not SIGPIPE.
status_t send_packet(int channel, const iovec* parts, size_t count, size_t size) {
  msghdr message = {};
  message.msg_iov = const_cast<iovec*>(parts);
  message.msg_iovlen = count;
  for (;;) {
    ssize_t sent = sendmsg(channel, &message, MSG_NOSIGNAL);
    if (sent == (ssize_t)size) return B_OK;
    // A packet goes out whole or not at all, so the rest of a short one cannot be sent after it as
    // on a byte stream.
    if (sent >= 0) return B_IO_ERROR;
    if (errno != EINTR) return last_error();
  }
}

// One packet into buffer; a packet larger than the buffer is broken, not cut.
Received receive_packet(int channel, void* buffer, size_t size, size_t* got) {
  for (;;) {
    // MSG_TRUNC makes recv return the packet's real length even when it exceeds the buffer, which
    // is how an oversized packet is noticed below.
    ssize_t n = recv(channel, buffer, size, MSG_TRUNC);
    if (n == 0) return Received::kClosed;
    if (n > 0) {
      *got = (size_t)n;
      return (size_t)n <= size ? Received::kMessage : Received::kBroken;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return Received::kNothing;
    // A reset means the peer went away, so it counts as closed like an orderly end.
    return errno == ECONNRESET ? Received::kClosed : Received::kBroken;
  }
}

}  // namespace

status_t open_channel(int* batchEnd, int* workerEnd) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return last_error();
  // Set on the batch's end alone; the worker's end keeps blocking in recv until a job or the close
  // arrives.
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  *batchEnd = ends[0];
  *workerEnd = ends[1];
  return B_OK;
}

status_t send_job(int channel, uint32 id, const std::string& input, const std::string& output) {
  // The receiver's buffer is sized by the same limit, so a longer path could not arrive whole.
  if (input.size() > kLongestJobPath || output.size() > kLongestJobPath) return B_NAME_TOO_LONG;
  JobMessage job = {MessageKind::kJob, id, (uint32)input.size(), (uint32)output.size()};
  iovec parts[] = {{&job, sizeof(job)},
                   {const_cast<char*>(input.data()), input.size()},
                   {const_cast<char*>(output.data()), output.size()}};
  return send_packet(channel, parts, 3, sizeof(job) + input.size() + output.size());
}

Received receive_job(int channel, uint32* id, std::string* input, std::string* output) {
  // Sized for the largest job send_job can build: the struct and two paths of full length.
  std::vector<char> packet(sizeof(JobMessage) + 2 * kLongestJobPath);
  size_t got = 0;
  Received received = receive_packet(channel, packet.data(), packet.size(), &got);
  if (received != Received::kMessage) return received;
  JobMessage job;
  if (got < sizeof(job)) return Received::kBroken;
  // Copied out because the bytes of a char buffer are not a JobMessage object to be read in place.
  memcpy(&job, packet.data(), sizeof(job));
  // The sizes are bounded before they are added up, and the sum must match exactly: with the
  // 16-byte struct, paths of 5 and 7 bytes need a packet of 28.
  if (job.kind != MessageKind::kJob || job.inputSize > kLongestJobPath ||
      job.outputSize > kLongestJobPath || got != sizeof(job) + job.inputSize + job.outputSize)
    return Received::kBroken;
  const char* paths = packet.data() + sizeof(job);
  input->assign(paths, job.inputSize);
  output->assign(paths + job.inputSize, job.outputSize);
  // A NUL would cut the name short where the system reads it.
  if (input->find('\0') != std::string::npos || output->find('\0') != std::string::npos)
    return Received::kBroken;
  *id = job.id;
  return Received::kMessage;
}

status_t send_done(int channel, const DoneMessage& done) {
  iovec part = {const_cast<DoneMessage*>(&done), sizeof(done)};
  return send_packet(channel, &part, 1, sizeof(done));
}

Received receive_done(int channel, DoneMessage* done) {
  size_t got = 0;
  Received received = receive_packet(channel, done, sizeof(*done), &got);
  if (received != Received::kMessage) return received;
  // The packet was received straight into *done, so on kBroken its contents may have changed and
  // must not be used.
  if (got != sizeof(*done) || done->kind != MessageKind::kDone) return Received::kBroken;
  return Received::kMessage;
}
