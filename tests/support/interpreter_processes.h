// The processes that run interpreters for this process, and the files they leave: what tests
// of the Ghostscript adapter look at to tell that nothing outlives a conversion.
#ifndef ORVENT_TESTS_INTERPRETER_PROCESSES_H
#define ORVENT_TESTS_INTERPRETER_PROCESSES_H

#include <sys/types.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace orvent_test {

// The children of a process, of all its threads.
std::vector<pid_t> children_of(pid_t parent);
// Children of `parent` (this process, unless given) that run the adapter's worker as a
// template.
std::vector<pid_t> template_processes(pid_t parent);
std::vector<pid_t> template_processes();
// The processes that run a document's interpreter: the templates' copies at work (not the
// spares forked ahead, nor the copies kept waiting), and workers that serve a conversion
// alone. An ended process that is not reaped yet does not count.
std::vector<pid_t> interpreter_processes();
// The templates' copies forked ahead and not yet handed out.
std::vector<pid_t> spare_processes();
// The templates' copies kept waiting at a page for the next page of their document.
std::vector<pid_t> waiting_processes();
// The primed templates: the templates' forks that fork their copies once they have built the
// colour links a template's start leaves out.
std::vector<pid_t> primed_processes();
// The parent of a process, or -1 when it is gone.
pid_t parent_of(pid_t pid);
// The fields of /proc/PID/stat after the name, from the third (the state, the parent, ...);
// none when the process is gone.
std::istringstream stat_fields(pid_t pid);
// Whether `check` holds within a few seconds, asked again every 10 ms.
bool within_patience(const std::function<bool()>& check);
// Whether every interpreter process ends within a few seconds.
bool interpreters_end();
// Whether the templates are gone within a few seconds.
bool templates_end();

// The regular files below a directory, however deep.
std::vector<std::string> files_below(const std::string& directory);
// Whether no file is left below it within a few seconds: a template removes what a copy left
// once the copy has ended, which takes a moment.
bool no_files_left(const std::string& directory);

}  // namespace orvent_test

#endif
