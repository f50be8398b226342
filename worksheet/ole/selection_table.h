// The selection table that stands in for a missing condRangeVector: rows
// 0..rows by columns 0..1 of VARIANT, element (i, 1) true for every row i
// from 1, row 0 and column 0 empty. The caller's variable receives it.
//
// For many rows, making it is mostly first touching fresh memory (the heap
// hands a large block over as new pages, and oleaut32 zeroes it), which can
// cost more than reading the points and building their hull. A
// SelectionTableMaker makes it on a thread of its own meanwhile, for work
// that calls into nothing the host serves (reading an array, the hull);
// take() waits for it.
//
// A thread of its own rather than one of the process's pool (as the XLL's
// shared reading uses, windows/meanwhile.h): the pool keeps its idle threads,
// and their stacks, for a while after the work, and the COM add-in promises
// that a failing call leaves the process's memory as it was (a failed call
// that made a table gives back all it took; the Invoke suite checks it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>

#include "worksheet/ole/automation_names.h"

namespace quorvel::worksheet {

// Made here and now. Fails as SafeArray::create fails.
Variant selection_table(int32_t rows);

class SelectionTableMaker {
 public:
  // Below this many rows the table is made at once: a thread costs more.
  static constexpr int32_t least_rows = 1 << 16;

  // Starts making the table; started() says whether a thread could start.
  explicit SelectionTableMaker(int32_t rows) noexcept;
  SelectionTableMaker(const SelectionTableMaker&) = delete;
  SelectionTableMaker& operator=(const SelectionTableMaker&) = delete;
  // Waits for the thread, if it still runs.
  ~SelectionTableMaker();

  bool started() const { return thread_ != nullptr; }
  // The table, once made; what making it raised, raised here. Once only,
  // and only when started().
  Variant take();

 private:
  static DWORD WINAPI make(void* maker) noexcept;
  void wait() noexcept;

  int32_t rows_;
  HANDLE thread_ = nullptr;
  Variant table_;
  std::exception_ptr failure_;
};

}  // namespace quorvel::worksheet
