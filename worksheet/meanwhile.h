// Work for another thread while the calling thread does its own share: the
// work goes to the process's thread pool, and wait() (or the destructor)
// waits until it is done and its callback has returned. When the pool takes
// no work, wait() does it itself, on the calling thread, so the work is done
// either way. (A pool thread, not a thread of its own: under Wine starting
// a thread costs about 1.7 ms, a pool's callback about 0.1 ms. The pool
// keeps idle threads, and their stacks, for a while after the work.)
//
// The work must not throw, and must call into nothing the host serves (a
// host's objects and callbacks belong to the calling thread).
#pragma once

#include <windows.h>

#include <cstdint>

namespace quorvel::worksheet {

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
  ~Meanwhile() { wait(); }

  void wait() noexcept;

 private:
  template <class Work>
  static void run(void* work) noexcept {
    (*static_cast<Work*>(work))();
  }
  static void CALLBACK pool_callback(PTP_CALLBACK_INSTANCE instance, void* self) noexcept;
  void start() noexcept;

  void (*run_)(void*) noexcept;
  void* work_;
  HANDLE done_event_ = nullptr;  // set once the pool's callback has returned
  bool waited_ = false;
};

}  // namespace quorvel::worksheet
