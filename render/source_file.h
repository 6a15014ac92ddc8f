// The file a host's source stream reads, where it is one: a PDF that is a file goes to the
// interpreter as that file, not copied.
#ifndef ORVENT_RENDER_SOURCE_FILE_H
#define ORVENT_RENDER_SOURCE_FILE_H

#include <DataIO.h>

// The descriptor of the regular file that `source` reads whole, from its start: a BFile, or a
// BBufferIO over one, as hosts wrap the files they read; -1 for any other stream (memory, a
// pipe, standard input read into memory). It stays the stream's.
int source_file_descriptor(BPositionIO* source);

#endif
