// Why a computation on points cannot give its result, in the geometry's own
// words. Every failure of geometry/ is a GeometryError naming one of these;
// a caller gives each the meaning it has for its own callers.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>

namespace quorvel {

enum class Failure {
  NoPoints,         // a hull of no points
  TooManyPoints,    // more points than 32-bit row numbers count
  TooManyVertices,  // a hull beyond max_hull_vertices
  OrderBelowZero,   // a blended curve of order -1 or less
  CountOverflow,    // a row count that leaves the 32-bit range
  NoRows,           // a polygon or table of no rows
  SingleRow,        // scaling a polygon of one row: 0 / 0 at the mean
  OutsideTable,     // an element outside a table
  MemoryExhausted,
};

// The failure in words, e.g. "a hull of no points".
const char* failure_words(Failure failure) noexcept;

class GeometryError : public std::exception {
 public:
  explicit GeometryError(Failure failure) noexcept : failure_(failure) {}
  Failure failure() const noexcept { return failure_; }
  const char* what() const noexcept override { return failure_words(failure_); }

 private:
  Failure failure_;
};

[[noreturn]] void fail(Failure failure);

// Runs an allocation; memory that cannot be had is a failure, never a crash.
template <class Allocate>
decltype(auto) allocating(Allocate&& allocate) {
  try {
    return allocate();
  } catch (const std::bad_alloc&) {
    fail(Failure::MemoryExhausted);
  } catch (const std::length_error&) {
    fail(Failure::MemoryExhausted);
  }
}

}  // namespace quorvel
