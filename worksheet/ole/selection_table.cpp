/*
 * Builds a two-column table of flags, either directly or on a worker thread. The thread leaves its
 * table or its exception in the maker, and take() reads them only after waiting for the thread to
 * end.
 */
#include "worksheet/ole/selection_table.h"

#include <utility>

namespace quorvel::worksheet {

Variant selection_table(int32_t rows) {
  SafeArray table = SafeArray::create(VT_VARIANT, {0, rows}, {0, 1});
  if (rows >= 1) {
    const ArrayLock lock(table.get());
    // The rows of one column lie side by side; the elements are empty.
    VARIANT* column = static_cast<VARIANT*>(lock.element(1, 1));
    // column[0] is row 1: with rows = 3 the loop writes rows 1 to 3 and row 0 stays empty.
    for (int32_t i = 0; i < rows; ++i) {
      V_VT(&column[i]) = VT_BOOL;
      V_BOOL(&column[i]) = VARIANT_TRUE;
    }
  }
  return Variant::owning_array(table.release(), VT_VARIANT);
}

SelectionTableMaker::SelectionTableMaker(int32_t rows) noexcept : rows_(rows) {
  // Started in the body, when every member is already initialised, because the thread may use them
  // at once.
  thread_ = CreateThread(nullptr, 0, &SelectionTableMaker::make, this, 0, nullptr);
}

SelectionTableMaker::~SelectionTableMaker() { wait(); }

DWORD WINAPI SelectionTableMaker::make(void* argument) noexcept {
  auto* maker = static_cast<SelectionTableMaker*>(argument);
  try {
    maker->table_ = selection_table(maker->rows_);
  } catch (...) {
    maker->failure_ = std::current_exception();
  }
  return 0;
}

void SelectionTableMaker::wait() noexcept {
  if (!thread_) return;
  WaitForSingleObject(thread_, INFINITE);
  // With the handle nulled, the destructor's wait after take() does nothing.
  CloseHandle(std::exchange(thread_, nullptr));
}

Variant SelectionTableMaker::take() {
  wait();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return std::move(table_);
}

}  // namespace quorvel::worksheet
