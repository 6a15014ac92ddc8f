// The interpreter's temporary directory, made for each conversion and removed with all it
// holds when the conversion ends, however it ends.
#ifndef ORVENT_GSDLL_WORKER_WORK_DIR_H
#define ORVENT_GSDLL_WORKER_WORK_DIR_H

namespace gsdll_worker {

// Makes it, readable by this user alone; one that is there already is used as it is.
bool make_work_dir(const char* path);

// Removes it and everything below it, without following links.
void remove_work_dir(const char* path);

// The same with only the calls a signal handler may make: the files directly in it, then
// the directory itself (a document cannot make directories).
void remove_work_dir_from_handler(const char* path);

}  // namespace gsdll_worker

#endif
