// The process has one interpreter instance and one set of conversion state, so conversions,
// capability probes and the library's first load take turns: each holds this lock throughout.
#ifndef ORVENT_RENDER_INTERPRETER_LOCK_H
#define ORVENT_RENDER_INTERPRETER_LOCK_H

class InterpreterLock {
 public:
  InterpreterLock();
  ~InterpreterLock();
  InterpreterLock(const InterpreterLock&) = delete;
  InterpreterLock& operator=(const InterpreterLock&) = delete;
};

#endif
