// The messages between the adapter and its interpreter worker, over one stream socket. Each
// message is a fixed header, then `length` payload bytes; a SIZE message also carries the
// file descriptor of the device's pixel memory.
#ifndef ORVENT_GSDLL_PROTOCOL_H
#define ORVENT_GSDLL_PROTOCOL_H

#include <stdint.h>
#include <stddef.h>

namespace gsdll {

enum MessageType : uint32_t {
  // Adapter to worker: one command at a time, each answered by kDone.
  kBegin = 1,
  kContinue = 2,  // payload: PostScript bytes
  kEnd = 3,
  kExit = 4,      // a: kQuickExit after a clean end, 0 otherwise
  // Adapter to worker: answers to the worker's requests.
  kAck = 10,
  kStdinData = 11,  // a: count, -1 for an error; payload: the bytes
  // Worker to adapter.
  kDone = 20,    // a: Ghostscript's result of the command (or of the start)
  kStdout = 21,  // payload: interpreter output; no answer
  kStdin = 22,   // a: the most bytes wanted; answered by kStdinData
  kDevice = 23,  // a: 1 opened, 0 closed; no answer
  kSize = 24,    // a: width, b: height, c: bytes per row, d: format; payload: SizePayload;
                 // carries the memory's descriptor; no answer
  kPage = 25,    // the buffer holds a finished page; answered by kAck
};

// What kExit asks for when the document ended without an error, or never began: the worker
// lets out the interpreter's pending output and ends its process without the interpreter's
// own teardown, which only frees what the end of the process frees anyway.
constexpr int32_t kQuickExit = 1;

struct MessageHeader {
  uint32_t type;
  int32_t a, b, c, d;
  uint32_t length;
};

// Where the first row lies in the shared memory, and how long the memory is.
struct SizePayload {
  uint64_t offset;
  uint64_t length;
};

// Every payload stays below this; longer input goes in several messages.
constexpr uint32_t kMaxPayload = 64 * 1024;

struct Message {
  MessageHeader header{};
  char payload[kMaxPayload];
  int fd = -1;  // the descriptor that came with the message, or -1
};

// Sends one message, with `fd` attached when it is not -1. False when the peer is gone.
bool send_message(int socket, uint32_t type, int32_t a, const void* payload, uint32_t length,
                  int fd = -1, int32_t b = 0, int32_t c = 0, int32_t d = 0);

// Reads one message. `deadline_ms` is a CLOCK_MONOTONIC time in milliseconds past which the
// wait gives up, or -1 to wait as long as it takes. Returns 1 for a message, 0 when the
// peer is gone or sent something malformed, -1 when the deadline passed. A descriptor that
// comes with the message is the caller's to close.
int receive_message(int socket, Message* message, int64_t deadline_ms);

// CLOCK_MONOTONIC in milliseconds.
int64_t monotonic_ms();

}  // namespace gsdll

#endif
