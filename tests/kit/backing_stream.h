// The streams a BBufferIO test wraps: one in memory and one over a scratch file, each able to
// tell what bytes it holds without going through the wrapper.
#ifndef ORVENT_TESTS_KIT_BACKING_STREAM_H
#define ORVENT_TESTS_KIT_BACKING_STREAM_H

#include <memory>
#include <ostream>
#include <string>

#include <DataIO.h>

namespace kit_test {

class BackingStream {
 public:
  virtual ~BackingStream() = default;
  virtual BPositionIO* Stream() = 0;
  virtual std::string Bytes() const = 0;
};

enum class BackingKind { kMemory, kFile };

std::unique_ptr<BackingStream> make_backing(BackingKind kind);
const char* backing_name(BackingKind kind);
// How GoogleTest shows the kind in its messages.
void PrintTo(BackingKind kind, std::ostream* out);

}  // namespace kit_test

#endif
