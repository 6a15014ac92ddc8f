// Converts documents on several threads of this one process at once, through the add-on
// loaded as a host loads it: each thread converts every document given, ROUNDS times, into
// memory. Prints the whole run's wall time, and whether every conversion of a document gave
// the same bytes as its first (so that threads side by side are seen to change nothing).
//   threaded-conversions ADD_ON THREADS ROUNDS DOCUMENT...
// prints "seconds S conversions N identical yes|no"; exit status 1 when a conversion fails.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <DataIO.h>
#include <File.h>
#include <TranslatorFormats.h>
#include <TranslatorImage.h>

#include "monotonic_clock.h"

namespace {

constexpr long kMostThreads = 256;
constexpr long kMostRounds = 10000;

// As the translate host does it: no earlier answer of Identify, no extension message.
status_t convert_once(const TranslatorImage& addOn, const char* document, std::string* bytes) {
  BFile source(document, B_READ_ONLY);
  if (status_t status = source.InitCheck(); status != B_OK) return status;
  BMallocIO destination;
  translator_info info = {};
  status_t status = addOn.Translate(&source, &info, nullptr, B_TRANSLATOR_BITMAP, &destination);
  if (status < B_OK) return status;
  bytes->assign(static_cast<const char*>(destination.Buffer()), destination.BufferLength());
  return bytes->empty() ? B_ERROR : B_OK;
}

long number_in(const char* text, long most) {
  char* end = nullptr;
  long value = strtol(text, &end, 10);
  return *end == '\0' && value >= 1 && value <= most ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
  long threads = argc >= 5 ? number_in(argv[2], kMostThreads) : 0;
  long rounds = argc >= 5 ? number_in(argv[3], kMostRounds) : 0;
  if (threads == 0 || rounds == 0) {
    fprintf(stderr, "usage: threaded-conversions ADD_ON THREADS ROUNDS DOCUMENT...\n");
    return 2;
  }
  TranslatorImage addOn;
  if (status_t status = addOn.Load(argv[1]); status != B_OK) {
    fprintf(stderr, "threaded-conversions: cannot load %s (status %d)\n", argv[1], (int)status);
    return 1;
  }
  std::vector<const char*> documents(argv + 4, argv + argc);
  // The first bytes each document gave, to which every later conversion is compared.
  std::vector<std::string> first(documents.size());
  std::vector<std::once_flag> taken(documents.size());
  std::atomic<bool> failed{false}, differed{false};
  std::atomic<long> conversions{0};
  double start = monotonic_now();
  std::vector<std::thread> running;
  for (long t = 0; t < threads; t++)
    running.emplace_back([&] {
      for (long round = 0; round < rounds && !failed; round++)
        for (size_t d = 0; d < documents.size() && !failed; d++) {
          std::string bytes;
          if (status_t status = convert_once(addOn, documents[d], &bytes); status != B_OK) {
            fprintf(stderr, "threaded-conversions: %s failed (status %d)\n", documents[d],
                    (int)status);
            failed = true;
            return;
          }
          conversions++;
          std::call_once(taken[d], [&] { first[d] = bytes; });
          if (bytes != first[d]) differed = true;
        }
    });
  for (std::thread& thread : running) thread.join();
  double took = monotonic_now() - start;
  if (failed) return 1;
  printf("seconds %.6f conversions %ld identical %s\n", took, conversions.load(),
         differed ? "no" : "yes");
  return 0;
}
