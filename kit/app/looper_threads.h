// The loopers' own threads: how many still run, and those that ended by themselves and are
// still to be joined. The application waits for the ending ones and joins them before it
// goes, so no looper thread outlives main.
#ifndef KIT_APP_LOOPER_THREADS_H
#define KIT_APP_LOOPER_THREADS_H

#include <pthread.h>

void looper_threads_started();
// A thread ends; `joinable` when nobody else will join it.
void looper_threads_ended(pthread_t thread, bool joinable);
// Waits, for at most `limitMs`, until no more than `stillRunning` looper threads run, then
// joins those that ended.
void looper_threads_wait(int stillRunning, int limitMs);
void looper_threads_join_ended();

#endif
