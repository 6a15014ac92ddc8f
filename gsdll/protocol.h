// The messages between the adapter, its template workers and their copies, over stream
// sockets: declared once, in the table below, from which their kinds, the reply each request
// names and what may ride with each come. A message is a frame header, then its own small
// struct, then data bytes where the message carries some; it may also carry one descriptor.
// Each message is its own type, so a field cannot be given in the place of another, a request
// cannot be answered with another request's reply, and one dispatcher serves every side.
#ifndef ORVENT_GSDLL_PROTOCOL_H
#define ORVENT_GSDLL_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "os/clock.h"
#include "os/unique_fd.h"

namespace gsdll {

// Faults of the adapter's own, which no document can raise: told apart from the
// interpreter's codes in a field of their own.
enum class Fault : uint32_t {
  kNone = 0,
  kMemoryLimit,     // an allocation the memory limit refused
  kTemporaryLimit,  // the document wrote more temporary files than it may
  kPictureLimit,    // the document asked for a larger page than a picture may have
  kWorkerLost,      // the worker could not start its interpreter, or broke the protocol
};

// No reply: a report, or a reply itself.
struct NoReply {};

// Adapter to a template.
struct ForkRequest {};
// Template to adapter; carries the adapter's end of the copy's channel.
struct ForkedReply {
  int32_t pid;  // the copy, or -1 when none could be made
};
// Template to a copy forked ahead: it is the adapter's now.
struct HandedOutNotice {};
// Adapter to a template: a channel of its own for a forked child of the host, which then
// shares the template (its copies run side by side); carries the child's end.
struct ShareNotice {};
// Adapter to an interpreter (a copy, or a --single worker): one command at a time. Begin
// carries the feed memory (below). The interpreter gives up its rights (its sandbox's last
// layers) before the first command that brings it anything of the document, Continue or
// RunPdf, and refuses either before that.
struct BeginCommand {
  int32_t firstPage;  // the page wanted, from 1
  int32_t lastPage;
  float resolution;   // dots per inch; one point is one pixel at 72
  double pageWidth;   // the page, in points, where the add-on sets it; 0: the document's
  double pageHeight;
  int32_t fitWidth;   // each page is fitted into this many pixels, where not 0; the
  int32_t fitHeight;  // resolution is then chosen for each page the document sets
};
// The document goes through memory the adapter shares with the interpreter, in two slots of
// kMaxData bytes: the adapter fills one while the interpreter reads the other, and a slot is
// filled again only once the command that named it was answered. The memory, sealed at its
// length, comes with Begin.
struct ContinueCommand {
  uint32_t slot;
  uint32_t length;
};
// Carries the PDF: a read-only descriptor of the host's file, or of the sealed memfd the
// adapter spooled a document that is no file into, which the sandbox lets the interpreter
// read. What the add-on fed before the PDF (its first line), where no Continue took it, lies
// in a slot of the feed memory and runs first.
struct RunPdfCommand {
  uint32_t slot;
  uint32_t length;
};
struct EndCommand {};
struct ExitCommand {
  // After a clean end, or when nothing began: let out pending output and end the process
  // without the interpreter's teardown, which only frees what the end of a process frees.
  uint32_t quick;
};
// Interpreter to adapter: the end of a command, or of the start.
struct DoneReport {
  int32_t code;  // Ghostscript's result
  Fault fault;   // a fault of the worker's own that ended it, whatever the code says
};
// Interpreter to adapter, while a command runs.
struct OutputReport {};  // data: interpreter output
struct StdinRequest {
  int32_t wanted;  // the most bytes the interpreter takes
};
struct StdinReply {
  int32_t count;  // the bytes that follow as data; -1 for an error
};
struct DeviceReport {
  uint32_t open;  // 1 opened, 0 closed
};
// Carries the page memory.
struct SizeReport {
  int32_t width;
  int32_t height;
  int32_t bytesPerRow;
  uint32_t format;
  uint64_t offset;  // of the top-left pixel in the memory
  uint64_t length;  // of the memory
};
// A finished page, numbered as the document counts its pages (the pages before the first one
// wanted are skipped, not drawn). The interpreter waits for the reply before it goes on.
struct PageReport {
  int32_t page;
};
// Go on: the interpreter draws the pages that follow, a PDF's up to `lastPage`, the last page
// now wanted. `ahead` (kDrawAhead): no conversion wants them yet; a copy kept waiting draws the
// next page while its host is busy with the last, and is held to the time limit meanwhile.
// kStayAtPage: it is kept waiting, untouched, until a later answer tells it to go on.
enum : uint32_t { kGoOn = 0, kDrawAhead = 1, kStayAtPage = 2 };
struct PageTakenReply {
  int32_t lastPage;
  uint32_t ahead;
};
// The pages the document holds: a PDF's count, told before its pages are drawn, or, at the
// end of a PostScript document that finished a page, the number of its last.
struct PagesReport {
  int32_t pages;
};
// The document asked for a page larger than the largest picture; it was refused.
struct PageRefusedReport {
  int32_t width;
  int32_t height;
};

// Worker to adapter, as each layer of its sandbox is in place: at a --single worker's or a
// template's start, in a copy as it is forked, and when it gives up its rights.
struct SandboxReport {
  uint32_t applied;  // the layers in force (gsdll/sandbox_layers.h)
  uint32_t refused;  // the layers the kernel refused
  // A template whose copies each get a temporary space of their own can run several at
  // once, no document meeting another's files.
  uint32_t copiesApart;
};

// What may ride with a message besides its struct and data.
enum class Carries { kNothing, kMemory, kChannel, kDocument };

// The protocol: number, struct, the reply it is answered by, and what it may carry.
#define GSDLL_MESSAGES(X)                                        \
  X(1, ForkRequest, ForkedReply, kNothing)                       \
  X(2, ForkedReply, NoReply, kChannel)                           \
  X(3, HandedOutNotice, DoneReport, kNothing)                    \
  X(4, ShareNotice, NoReply, kChannel)                           \
  X(10, BeginCommand, DoneReport, kMemory)                       \
  X(11, ContinueCommand, DoneReport, kNothing)                   \
  X(12, RunPdfCommand, DoneReport, kDocument)                    \
  X(13, EndCommand, DoneReport, kNothing)                        \
  X(14, ExitCommand, DoneReport, kNothing)                       \
  X(20, DoneReport, NoReply, kNothing)                           \
  X(21, OutputReport, NoReply, kNothing)                         \
  X(22, StdinRequest, StdinReply, kNothing)                      \
  X(23, StdinReply, NoReply, kNothing)                           \
  X(24, DeviceReport, NoReply, kNothing)                         \
  X(25, SizeReport, NoReply, kMemory)                            \
  X(26, PageReport, PageTakenReply, kNothing)                    \
  X(27, PageTakenReply, NoReply, kNothing)                       \
  X(28, PagesReport, NoReply, kNothing)                          \
  X(29, PageRefusedReport, NoReply, kNothing)                    \
  X(30, SandboxReport, NoReply, kNothing)

enum class MessageType : uint32_t {
#define GSDLL_MESSAGE_TYPE(number, Struct, ReplyStruct, carries) k##Struct = number,
  GSDLL_MESSAGES(GSDLL_MESSAGE_TYPE)
#undef GSDLL_MESSAGE_TYPE
};

template <typename T>
struct MessageTraits;  // only the table's structs have traits

#define GSDLL_MESSAGE_TRAITS(number, Struct, ReplyStruct, carries) \
  template <>                                                      \
  struct MessageTraits<Struct> {                                   \
    static constexpr MessageType kType = MessageType::k##Struct;   \
    using Reply = ReplyStruct;                                     \
    static constexpr Carries kCarries = Carries::carries;          \
  };
GSDLL_MESSAGES(GSDLL_MESSAGE_TRAITS)
#undef GSDLL_MESSAGE_TRAITS

template <typename T>
using ReplyOf = typename MessageTraits<T>::Reply;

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

// The bytes of a struct on the channel: none for one without fields.
template <typename T>
constexpr uint32_t body_length() {
  return std::is_empty_v<T> ? 0 : (uint32_t)sizeof(T);
}

struct Message {
  FrameHeader header{};
  alignas(8) char body[kMaxBody];
  char data[kMaxData];
  // The descriptor that came with the message, where its kind may carry one.
  os::UniqueFd descriptor;

  // The message's struct when it is of that type and whole, else null.
  template <typename T>
  const T* As() const {
    if (header.type != MessageTraits<T>::kType || header.bodyLength != body_length<T>())
      return nullptr;
    return reinterpret_cast<const T*>(body);
  }
  // The reply to `Request`, when the message is that reply.
  template <typename Request>
  const ReplyOf<Request>* AsReplyTo() const {
    return As<ReplyOf<Request>>();
  }
  uint32_t DataLength() const { return header.dataLength; }
};

// Sends the frame; false when the peer is gone.
bool send_frame(int socket, MessageType type, const void* body, uint32_t bodyLength,
                const void* data, uint32_t dataLength, int fd);

template <typename T>
bool send_message(int socket, const T& body, const void* data = nullptr,
                  uint32_t dataLength = 0) {
  static_assert(sizeof(T) <= kMaxBody);
  return send_frame(socket, MessageTraits<T>::kType, &body, body_length<T>(), data, dataLength,
                    -1);
}

// A message of a kind that may carry a descriptor, with one (or -1 for none).
template <typename T>
bool send_message_with(int socket, const T& body, int fd) {
  static_assert(MessageTraits<T>::kCarries != Carries::kNothing,
                "this kind of message carries no descriptor");
  return send_frame(socket, MessageTraits<T>::kType, &body, body_length<T>(), nullptr, 0, fd);
}

// The answer to `Request`, as the table pairs them: any other reply does not compile.
template <typename Request>
bool send_reply(int socket, const ReplyOf<Request>& reply, const void* data = nullptr,
                uint32_t dataLength = 0) {
  static_assert(!std::is_same_v<ReplyOf<Request>, NoReply>, "this message takes no reply");
  return send_message(socket, reply, data, dataLength);
}

enum class Received { kMessage, kBroken, kTimedOut };

// Reads one message; a descriptor it may not carry is closed at once. `deadline_ms` is on the
// monotonic clock (os::kNoDeadline: as long as it takes). kBroken when the peer is gone or
// sent something malformed.
Received receive_message(int socket, Message* message, int64_t deadline_ms);

// Waits until the socket can be read, that is until a message begins or the peer goes.
Received wait_readable(int socket, int64_t deadline_ms);

enum class Forked { kCopy, kRefused, kLost };

// Asks the template at the socket for a copy: kCopy with `reply` filled and the copy's channel
// in answer->descriptor; kRefused when it could make none; kLost when it did not answer by the
// deadline, or answered out of turn. The adapter asks its template so, and a template its
// primed template.
Forked ask_for_fork(int socket, Message* answer, int64_t deadline_ms, ForkedReply* reply);

// Calls the visitor's overload for the message's struct, (const Struct&, Message&), and
// gives back its result; `unexpected` for a message that is malformed or of a kind this side
// has no overload for.
template <typename Result, typename Visitor>
Result dispatch(Message& message, Visitor&& visitor, Result unexpected) {
  switch (message.header.type) {
#define GSDLL_DISPATCH_CASE(number, Struct, ReplyStruct, carries)              \
  case MessageType::k##Struct:                                                 \
    if constexpr (std::is_invocable_v<Visitor, const Struct&, Message&>) {     \
      const Struct* body = message.As<Struct>();                               \
      return body != nullptr ? visitor(*body, message) : unexpected;           \
    } else {                                                                   \
      return unexpected;                                                       \
    }
    GSDLL_MESSAGES(GSDLL_DISPATCH_CASE)
#undef GSDLL_DISPATCH_CASE
  }
  return unexpected;
}

// Builds one visitor out of lambdas, one for each kind a side handles.
template <typename... Handlers>
struct Handle : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Handle(Handlers...) -> Handle<Handlers...>;

}  // namespace gsdll

#endif
