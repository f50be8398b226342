#include "worksheet/meanwhile.h"

#include <utility>

namespace quorvel::worksheet {

int32_t processors() noexcept {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return static_cast<int32_t>(system.dwNumberOfProcessors);
}

void Meanwhile::start() noexcept {
  done_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done_event_ && !TrySubmitThreadpoolCallback(&Meanwhile::pool_callback, this, nullptr))
    CloseHandle(std::exchange(done_event_, nullptr));
}

void CALLBACK Meanwhile::pool_callback(PTP_CALLBACK_INSTANCE instance, void* self) noexcept {
  auto* meanwhile = static_cast<Meanwhile*>(self);
  meanwhile->run_(meanwhile->work_);
  // The pool sets the event after this function has returned, so that no
  // code of this module is still running when the waiter goes on (and the
  // module may be unloaded).
  SetEventWhenCallbackReturns(instance, meanwhile->done_event_);
}

void Meanwhile::wait() noexcept {
  if (std::exchange(waited_, true)) return;
  if (!done_event_) {
    run_(work_);
    return;
  }
  WaitForSingleObject(done_event_, INFINITE);
  CloseHandle(std::exchange(done_event_, nullptr));
}

}  // namespace quorvel::worksheet
