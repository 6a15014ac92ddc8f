#include "render/interpreter_lock.h"

#include <pthread.h>

namespace {

// Statically initialised, so it works from the first static constructor to the last destructor.
pthread_mutex_t s_interpreter_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

}  // namespace

InterpreterLock::InterpreterLock() { pthread_mutex_lock(&s_interpreter_mutex); }

InterpreterLock::~InterpreterLock() { pthread_mutex_unlock(&s_interpreter_mutex); }
