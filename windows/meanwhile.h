// Work for another thread while the calling thread does its own share: the
// work goes to the process's default thread pool, and finish() (or the
// destructor) makes sure it is done. The caller never waits for work that
// has not started: other code may hold every thread of the default pool
// (other add-ins share it in Excel), for long or for good, and a worksheet
// call must not hang on them. So finish() cancels a callback still queued
// and does the work itself, on the calling thread; it waits only for a
// callback already running, whose work is bounded. Either way the work is
// done once, and no callback of this module runs after finish() returns
// (the module may be unloaded next).
//
// A pool thread rather than a thread of its own: under Wine starting a thread
// and joining it costs about 1.7 ms, a pool's callback 0.05 to 0.3 ms. The
// pool keeps idle threads, and their stacks, for a while after the work.
//
// The work must not throw, and must call into nothing the host serves (a
// host's objects and callbacks belong to the calling thread).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace quorvel::windows {

// The processors the process may run on.
int32_t processors() noexcept;

class Meanwhile {
 public:
  // `work` must outlive this object.
  template <class Work>
  explicit Meanwhile(Work& work) noexcept : run_(&run<Work>), work_(&work) {
    start();
  }
  Meanwhile(const Meanwhile&) = delete;
  Meanwhile& operator=(const Meanwhile&) = delete;
  ~Meanwhile() { finish(); }

  void finish() noexcept;

 private:
  template <class Work>
  static void run(void* work) noexcept {
    (*static_cast<Work*>(work))();
  }
  static void CALLBACK pool_callback(PTP_CALLBACK_INSTANCE instance, void* self, PTP_WORK work) noexcept;
  void start() noexcept;

  void (*run_)(void*) noexcept;
  void* work_;
  PTP_WORK pool_work_ = nullptr;  // null: the pool took no work
  // Set by the callback as it starts; read once the pool has no callback of
  // ours left, queued or running.
  std::atomic<bool> started_{false};
  bool finished_ = false;
};

// The worksheet core's way to share work (worksheet/points_beside.h): the
// default pool.
struct PoolConcurrency {
  static int32_t processors() noexcept { return windows::processors(); }
  using Meanwhile = windows::Meanwhile;
};

}  // namespace quorvel::windows
