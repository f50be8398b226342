#include "windows/meanwhile.h"

#include <utility>

namespace quorvel::windows {

int32_t processors() noexcept {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return static_cast<int32_t>(system.dwNumberOfProcessors);
}

void Meanwhile::start() noexcept {
  pool_work_ = CreateThreadpoolWork(&Meanwhile::pool_callback, this, nullptr);
  if (pool_work_) SubmitThreadpoolWork(pool_work_);
}

void CALLBACK Meanwhile::pool_callback(PTP_CALLBACK_INSTANCE, void* self, PTP_WORK) noexcept {
  auto* meanwhile = static_cast<Meanwhile*>(self);
  meanwhile->started_.store(true, std::memory_order_relaxed);
  meanwhile->run_(meanwhile->work_);
}

void Meanwhile::finish() noexcept {
  if (std::exchange(finished_, true)) return;
  if (pool_work_) {
    // Cancels the callback if it is still queued; waits for it if it runs.
    // When this returns the callback has returned or will never start.
    WaitForThreadpoolWorkCallbacks(pool_work_, TRUE);
    CloseThreadpoolWork(std::exchange(pool_work_, nullptr));
    if (started_.load(std::memory_order_relaxed)) return;
  }
  run_(work_);
}

}  // namespace quorvel::windows
