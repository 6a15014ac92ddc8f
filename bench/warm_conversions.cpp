// Converts one document to a bitmap stream COUNT times in this one process, through the
// add-on loaded as a host loads it, and prints each conversion's wall time: the first pays for
// whatever a host starts once, the later ones show what a long-lived host pays for each.
// Each conversion reads the file afresh and writes into memory; the last one's bitmap stream
// goes to LAST_OUT afterwards, where one is named, for comparing it with a peer's picture.
//   warm-conversions ADD_ON DOCUMENT COUNT [LAST_OUT]
// prints one line per conversion: "NUMBER SECONDS"; exit status 1 when a conversion fails.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <DataIO.h>
#include <File.h>
#include <TranslatorFormats.h>
#include <TranslatorImage.h>

#include "monotonic_clock.h"

namespace {

constexpr long kMostConversions = 10000;

// As the translate host does it: no earlier answer of Identify, no extension message.
status_t convert_once(const TranslatorImage& addOn, const char* document,
                      BMallocIO* destination) {
  BFile source(document, B_READ_ONLY);
  if (status_t status = source.InitCheck(); status != B_OK) return status;
  translator_info info = {};
  status_t status = addOn.Translate(&source, &info, nullptr, B_TRANSLATOR_BITMAP, destination);
  if (status >= B_OK && destination->BufferLength() == 0) return B_ERROR;
  return status < B_OK ? status : B_OK;
}

bool write_file(const char* path, const BMallocIO& picture) {
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  bool written = fwrite(picture.Buffer(), 1, picture.BufferLength(), file) == picture.BufferLength();
  return fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  long count = argc == 4 || argc == 5 ? strtol(argv[3], &end, 10) : 0;
  if (count < 1 || *end != '\0' || count > kMostConversions) {
    fprintf(stderr, "usage: warm-conversions ADD_ON DOCUMENT COUNT (1 to %ld) [LAST_OUT]\n",
            kMostConversions);
    return 2;
  }
  TranslatorImage addOn;
  if (status_t status = addOn.Load(argv[1]); status != B_OK) {
    fprintf(stderr, "warm-conversions: cannot load %s (status %d)\n", argv[1], (int)status);
    return 1;
  }
  BMallocIO last;
  for (long number = 1; number <= count; number++) {
    BMallocIO picture;
    double start = monotonic_now();
    status_t status = convert_once(addOn, argv[2], number == count ? &last : &picture);
    double took = monotonic_now() - start;
    if (status != B_OK) {
      fprintf(stderr, "warm-conversions: conversion %ld of %s failed (status %d)\n", number,
              argv[2], (int)status);
      return 1;
    }
    printf("%ld %.6f\n", number, took);
  }
  if (argc == 5 && !write_file(argv[4], last)) {
    perror(argv[4]);
    return 1;
  }
  return 0;
}
