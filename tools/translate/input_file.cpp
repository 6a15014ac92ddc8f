#include "input_file.h"

status_t InputFile::Open(const char* path) { return fFile.SetTo(path, B_READ_ONLY); }
