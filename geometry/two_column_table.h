// A rows x 2 table of a result's elements (x, y), rows and columns counted
// from 1, every element all-zero bytes until written: the element type says
// what that means (an unwritten element, an empty value). Zeroed memory from
// calloc, so that a large table's pages are first touched when the curve
// writes them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "geometry/error.h"

namespace quorvel {

template <class Element>
class TwoColumnTable {
  static_assert(std::is_trivially_copyable_v<Element> && std::is_trivially_destructible_v<Element>,
                "zeroed memory holds unwritten elements only if an element is plain bytes");

 public:
  // rows below 1 fails (Failure::NoRows), memory that cannot be had
  // (Failure::MemoryExhausted).
  explicit TwoColumnTable(int32_t rows) : rows_(rows) {
    if (rows < 1) fail(Failure::NoRows);
    if (too_large(rows)) fail(Failure::MemoryExhausted);
    elements_.reset(static_cast<Element*>(std::calloc(element_count(), sizeof(Element))));
    if (!elements_) fail(Failure::MemoryExhausted);
  }
  TwoColumnTable(const TwoColumnTable& other) : TwoColumnTable(other.rows_) {
    std::copy_n(other.elements_.get(), element_count(), elements_.get());
  }
  TwoColumnTable(TwoColumnTable&&) noexcept = default;
  TwoColumnTable& operator=(TwoColumnTable other) noexcept {
    rows_ = other.rows_;
    elements_ = std::move(other.elements_);
    return *this;
  }

  // True when a table of `rows` rows cannot be had whatever memory is free.
  static bool too_large(int32_t rows) noexcept {
    return rows >= 1 && static_cast<uint64_t>(rows) > SIZE_MAX / (2 * sizeof(Element));
  }

  int32_t rows() const noexcept { return rows_; }
  // Element (row, column); outside the table Failure::OutsideTable.
  const Element& at(int32_t row, int32_t column) const { return elements_[index(row, column)]; }
  Element& at(int32_t row, int32_t column) { return elements_[index(row, column)]; }
  Element get(int32_t row, int32_t column) const { return at(row, column); }
  void set(int32_t row, int32_t column, const Element& value) { at(row, column) = value; }

 private:
  struct Free {
    void operator()(Element* elements) const { std::free(elements); }
  };
  size_t index(int32_t row, int32_t column) const {
    if (row < 1 || row > rows_ || column < 1 || column > 2) fail(Failure::OutsideTable);
    return static_cast<size_t>(row - 1) * 2 + static_cast<size_t>(column - 1);
  }
  size_t element_count() const { return static_cast<size_t>(rows_) * 2; }

  int32_t rows_;
  std::unique_ptr<Element[], Free> elements_;
};

}  // namespace quorvel
