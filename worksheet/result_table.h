// A result of the worksheet functions: rows x 2 elements (x, y), rows and
// columns counted from 1, every element empty until written. A front-end
// turns it into what its host shows (an xltypeMulti, the tool's CSV rows),
// or gives a result table of its own of the same interface, in which the
// functions build their result directly (the COM add-in's array of VARIANT:
// a result with room for one copy must still come back). An element a failed step never wrote stays empty
// (the curve of a single row keeps such elements).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "worksheet/cell.h"

namespace quorvel::worksheet {

class ResultTable {
 public:
  // rows below 1 is a subscript error, memory that cannot be had the
  // out-of-memory error.
  explicit ResultTable(int32_t rows);
  ResultTable(const ResultTable& other);
  ResultTable(ResultTable&&) noexcept = default;
  ResultTable& operator=(ResultTable other) noexcept {
    rows_ = other.rows_;
    elements_ = std::move(other.elements_);
    return *this;
  }

  // True when a table of `rows` rows cannot be had whatever memory is free.
  static bool too_large(int32_t rows) noexcept;

  int32_t rows() const noexcept { return rows_; }
  // Element (row, column); outside the table a subscript error.
  Quantity get(int32_t row, int32_t column) const { return elements_[index(row, column)]; }
  void set(int32_t row, int32_t column, Quantity value) { elements_[index(row, column)] = value; }

 private:
  struct Free {
    void operator()(Quantity* elements) const { std::free(elements); }
  };
  size_t index(int32_t row, int32_t column) const;
  size_t element_count() const { return static_cast<size_t>(rows_) * 2; }

  int32_t rows_;
  // Zeroed memory: an all-zero Quantity is empty, and a large table's pages
  // are first touched when the curve writes them.
  std::unique_ptr<Quantity[], Free> elements_;
};

}  // namespace quorvel::worksheet
