#include <new>

#include "export/sample_encoder.h"

namespace {

constexpr size_t kLongestRun = 128;      // a count byte of 257 - n repeats a byte n times
constexpr size_t kLongestLiteral = 128;  // a count byte of n - 1 is followed by n bytes
constexpr uint8 kEndOfData = 128;
// Runs this long are written as runs within literal stretches; a run of two is one only
// where no literal stretch is open, since breaking a stretch costs its count byte again.
constexpr size_t kShortestRun = 3;

size_t run_at(const uint8* at, const uint8* end) {
  size_t run = 1;
  while (at + run < end && run < kLongestRun && at[run] == at[0]) run++;
  return run;
}

class RunLengthEncoder : public SampleEncoder {
 public:
  RunLengthEncoder(size_t rowBytes, size_t mostRows, Ascii85Writer* text)
      : fRowBytes(rowBytes), fText(text), fCode(new (std::nothrow) uint8[CodeSize(rowBytes * mostRows)]) {}

  bool Ready() const override { return fCode != nullptr; }

  void AddRows(const uint8* samples, size_t rows) override {
    size_t size = rows * fRowBytes;
    uint8* out = fCode.get();
    const uint8* at = samples;
    const uint8* end = samples + size;
    const uint8* literal = nullptr;  // the start of the open literal stretch
    while (at < end) {
      size_t run = run_at(at, end);
      if (run >= kShortestRun || (run == 2 && literal == nullptr)) {
        if (literal != nullptr) out = PutLiteral(literal, at, out);
        literal = nullptr;
        *out++ = (uint8)(257 - run);
        *out++ = *at;
        at += run;
        continue;
      }
      if (literal == nullptr) literal = at;
      at += run;
      if ((size_t)(at - literal) >= kLongestLiteral) {
        out = PutLiteral(literal, literal + kLongestLiteral, out);
        literal = literal + kLongestLiteral < at ? literal + kLongestLiteral : nullptr;
      }
    }
    if (literal != nullptr) out = PutLiteral(literal, at, out);
    fText->Add(fCode.get(), (size_t)(out - fCode.get()));
  }

  void Finish() override { fText->Add(&kEndOfData, 1); }

 private:
  static uint8* PutLiteral(const uint8* from, const uint8* to, uint8* out) {
    size_t length = (size_t)(to - from);
    *out++ = (uint8)(length - 1);
    for (size_t i = 0; i < length; i++) *out++ = from[i];
    return out;
  }

  // The most that `size` bytes can take: a count byte for every literal stretch.
  static size_t CodeSize(size_t size) { return size + size / kLongestLiteral + 1; }

  size_t fRowBytes;
  Ascii85Writer* fText;
  std::unique_ptr<uint8[]> fCode;
};

}  // namespace

std::unique_ptr<SampleEncoder> make_run_length_encoder(size_t rowBytes, size_t mostRows,
                                                       Ascii85Writer* text) {
  return std::make_unique<RunLengthEncoder>(rowBytes, mostRows, text);
}
