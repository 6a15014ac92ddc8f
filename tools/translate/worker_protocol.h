// What a batch and its long-lived workers say to each other: typed messages over a socket
// pair of their own, one message a packet (SOCK_SEQPACKET), each a small struct. The batch
// hands a worker one job at a time; the worker answers when it is done and then waits for the
// next. A worker whose channel closes has no more work and ends.
#ifndef ORVENT_TOOLS_TRANSLATE_WORKER_PROTOCOL_H
#define ORVENT_TOOLS_TRANSLATE_WORKER_PROTOCOL_H

#include <SupportDefs.h>
#include <limits.h>

#include <string>

// The worker's end of the channel, as the worker finds it.
constexpr int kWorkerChannel = 3;

enum class MessageKind : uint32 { kJob = 'JOB ', kDone = 'DONE' };

// Batch to worker: convert IN into OUT. The two paths follow the struct in the same packet,
// inputSize and then outputSize bytes, without NULs.
struct JobMessage {
  MessageKind kind;
  uint32 id;
  uint32 inputSize;
  uint32 outputSize;
};

// Worker to batch: the job ended.
struct DoneMessage {
  MessageKind kind;
  uint32 id;
  uint32 succeeded;  // 1 or 0
  int32 pages;       // files written
};

// Paths longer than this are not sent.
constexpr size_t kLongestJobPath = PATH_MAX;

// kNothing: a channel that does not wait (the batch's end) holds no message now.
enum class Received { kMessage, kNothing, kClosed, kBroken };

// Two ends, each closed when the process is replaced: the batch's, which never waits, and the
// worker's, which waits for its next job.
status_t open_channel(int* batchEnd, int* workerEnd);

status_t send_job(int channel, uint32 id, const std::string& input, const std::string& output);
Received receive_job(int channel, uint32* id, std::string* input, std::string* output);
status_t send_done(int channel, const DoneMessage& done);
Received receive_done(int channel, DoneMessage* done);

#endif
