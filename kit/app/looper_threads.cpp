/*
 * Counts the running looper threads and joins those that ended with nobody waiting for them, with
 * one mutex over both.
 */
#include "looper_threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct LooperThreads {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  std::vector<pthread_t> ended;
};

LooperThreads& threads() {
  static LooperThreads all;
  return all;
}

}  // namespace

void looper_threads_started() {
  std::lock_guard<std::mutex> hold(threads().mutex);
  threads().running++;
}

void looper_threads_ended(pthread_t thread, bool joinable) {
  {
    std::lock_guard<std::mutex> hold(threads().mutex);
    threads().running--;
    if (joinable) threads().ended.push_back(thread);
  }
  threads().changed.notify_all();
}

void looper_threads_wait(int stillRunning, int limitMs) {
  {
    std::unique_lock<std::mutex> hold(threads().mutex);
    // The condition is tested before sleeping, so a count already low enough returns at once;
    // after the time limit, only threads already listed are joined.
    threads().changed.wait_for(hold, std::chrono::milliseconds(limitMs),
                               [&] { return threads().running <= stillRunning; });
  }
  looper_threads_join_ended();
}

void looper_threads_join_ended() {
  std::vector<pthread_t> ended;
  {
    std::lock_guard<std::mutex> hold(threads().mutex);
    // Swapped out under the mutex but joined after its release, so ending threads aren't held up
    // and no two callers join the same one.
    ended.swap(threads().ended);
  }
  for (pthread_t thread : ended) pthread_join(thread, nullptr);
}
