/*
 * Strips nested BBufferIO wrappers until another kind of stream is left, then yields that BFile's
 * own descriptor, or -1 unless it is a regular file.
 */
#include "render/source_file.h"

#include <sys/stat.h>

#include <BufferIO.h>
#include <File.h>

int source_file_descriptor(BPositionIO* source) {
  while (BBufferIO* buffered = dynamic_cast<BBufferIO*>(source)) source = buffered->Stream();
  BFile* file = dynamic_cast<BFile*>(source);
  if (file == nullptr || file->InitCheck() != B_OK) return -1;
  struct stat status;
  if (fstat(file->Descriptor(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return file->Descriptor();
}
