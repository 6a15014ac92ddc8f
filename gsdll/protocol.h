// The messages between the adapter, its template workers and their copies, over stream
// sockets. A message is a frame header, then its own small struct, then data bytes where the
// message carries some; a message may also carry one file descriptor. Each message is its own
// type, so a field cannot be given in the place of another.
#ifndef ORVENT_GSDLL_PROTOCOL_H
#define ORVENT_GSDLL_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

namespace gsdll {

enum class MessageType : uint32_t {
  // Adapter to a template.
  kFork = 1,
  // Adapter to an interpreter (a copy, or a worker of its own): one command at a time, each
  // answered by kDone.
  kBegin = 10,
  kContinue,  // the bytes lie in the feed memory; the first to an interpreter carries it
  kRunPdf,    // data: the path of the spooled PDF
  kEnd,
  kExit,
  // Adapter to an interpreter: answers to its requests.
  kPageTaken = 20,
  kStdinData,  // data: the bytes
  // Template to adapter.
  kForked = 30,  // carries the adapter's end of the copy's channel
  // Template to a copy forked ahead: it is the adapter's now.
  kHandedOut = 35,
  // Interpreter to adapter.
  kDone = 40,
  kOutput,  // data: interpreter output; no answer
  kStdin,   // answered by kStdinData
  kDevice,  // no answer
  kSize,    // carries the page memory's descriptor; no answer
  kPage,    // answered by kPageTaken
  kPages,   // no answer
  kPageRefused,  // no answer
};

// Every struct names its type, so that sending and receiving it need say nothing else.
struct ForkCommand {
  static constexpr MessageType kType = MessageType::kFork;
};
struct HandedOutCommand {
  static constexpr MessageType kType = MessageType::kHandedOut;
};
struct BeginCommand {
  static constexpr MessageType kType = MessageType::kBegin;
};
// The document goes through memory the adapter shares with the interpreter, in two slots of
// kMaxData bytes: the adapter fills one while the interpreter reads the other, and a slot is
// filled again only once the command that named it was answered. The memory, sealed at its
// length, comes with the first such command to each interpreter.
struct ContinueCommand {
  static constexpr MessageType kType = MessageType::kContinue;
  uint32_t slot;
  uint32_t length;
};
struct RunPdfCommand {
  static constexpr MessageType kType = MessageType::kRunPdf;
};
struct EndCommand {
  static constexpr MessageType kType = MessageType::kEnd;
};
struct ExitCommand {
  static constexpr MessageType kType = MessageType::kExit;
  // After a clean end, or when nothing began: let out pending output and end the process
  // without the interpreter's teardown, which only frees what the end of a process frees.
  uint32_t quick;
};
struct PageTakenReply {
  static constexpr MessageType kType = MessageType::kPageTaken;
};
struct StdinReply {
  static constexpr MessageType kType = MessageType::kStdinData;
  int32_t count;  // the bytes that follow; -1 for an error
};
struct ForkedReport {
  static constexpr MessageType kType = MessageType::kForked;
  int32_t pid;  // the copy, or -1 when none could be made
};
struct DoneReport {
  static constexpr MessageType kType = MessageType::kDone;
  int32_t code;  // Ghostscript's result of the command, or of the start
};
struct OutputReport {
  static constexpr MessageType kType = MessageType::kOutput;
};
struct StdinRequest {
  static constexpr MessageType kType = MessageType::kStdin;
  int32_t wanted;  // the most bytes the interpreter takes
};
struct DeviceReport {
  static constexpr MessageType kType = MessageType::kDevice;
  uint32_t open;  // 1 opened, 0 closed
};
struct SizeReport {
  static constexpr MessageType kType = MessageType::kSize;
  int32_t width;
  int32_t height;
  int32_t bytesPerRow;
  uint32_t format;
  uint64_t offset;  // of the top-left pixel in the memory
  uint64_t length;  // of the memory
};
struct PageReport {
  static constexpr MessageType kType = MessageType::kPage;
};
struct PagesReport {
  static constexpr MessageType kType = MessageType::kPages;
  int32_t pages;
};
// The document asked for a page larger than the largest picture; it was refused.
struct PageRefusedReport {
  static constexpr MessageType kType = MessageType::kPageRefused;
  int32_t width;
  int32_t height;
};

// The most data one message carries: documents go in pieces of this size.
constexpr uint32_t kMaxData = 1 << 20;
// The feed memory: its slots, of kMaxData bytes each.
constexpr uint32_t kFeedSlots = 2;
constexpr size_t kFeedLength = (size_t)kFeedSlots * kMaxData;
// The largest of the structs, with room to spare.
constexpr uint32_t kMaxBody = 64;

struct FrameHeader {
  MessageType type;
  uint32_t bodyLength;
  uint32_t dataLength;
};

struct Message {
  FrameHeader header{};
  alignas(8) char body[kMaxBody];
  char data[kMaxData];
  int fd = -1;  // the descriptor that came with the message, or -1; the receiver's to close

  // The message's struct when it is of that type and whole, else null.
  template <typename T>
  const T* As() const;
  uint32_t DataLength() const { return header.dataLength; }
};

// The bytes of a struct on the channel: none for one without fields.
template <typename T>
constexpr uint32_t body_length() {
  return std::is_empty_v<T> ? 0 : (uint32_t)sizeof(T);
}

template <typename T>
const T* Message::As() const {
  if (header.type != T::kType || header.bodyLength != body_length<T>()) return nullptr;
  return reinterpret_cast<const T*>(body);
}

// Sends the frame; false when the peer is gone.
bool send_frame(int socket, MessageType type, const void* body, uint32_t bodyLength,
                const void* data, uint32_t dataLength, int fd);

template <typename T>
bool send_message(int socket, const T& body, const void* data = nullptr,
                  uint32_t dataLength = 0, int fd = -1) {
  static_assert(sizeof(T) <= kMaxBody);
  return send_frame(socket, T::kType, &body, body_length<T>(), data, dataLength, fd);
}

// Reads one message. `deadline_ms` is a CLOCK_MONOTONIC time in milliseconds past which the
// wait gives up, or -1 to wait as long as it takes. 1 for a message, 0 when the peer is gone
// or sent something malformed, -1 when the deadline passed.
int receive_message(int socket, Message* message, int64_t deadline_ms);

// Waits until the socket can be read, that is until a message begins or the peer goes. 1
// ready, 0 broken, -1 deadline passed.
int wait_readable(int socket, int64_t deadline_ms);

// CLOCK_MONOTONIC in milliseconds.
int64_t monotonic_ms();

}  // namespace gsdll

#endif
