/*
 * Maps each failure to a fixed text and throws failures as GeometryError, whose what() returns
 * that text.
 */
#include "geometry/error.h"

namespace quorvel {

const char* failure_words(Failure failure) noexcept {
  switch (failure) {
    case Failure::NoPoints: return "a hull of no points";
    case Failure::TooManyPoints: return "more points than 32-bit row numbers count";
    case Failure::TooManyVertices: return "a hull of more vertices than it may have";
    case Failure::OrderBelowZero: return "a curve of order -1 or less";
    case Failure::CountOverflow: return "a count beyond 32 bits";
    case Failure::NoRows: return "a table of no rows";
    case Failure::SingleRow: return "a polygon of a single row";
    case Failure::OutsideTable: return "an element outside the table";
    case Failure::MemoryExhausted: return "memory exhausted";
  }
  // Reached only by a value that is no enumerator, since the switch covers them all.
  return "a failure";
}

// Always throws, as [[noreturn]] promises; allocating() relies on this, returning nothing after
// its handlers.
void fail(Failure failure) { throw GeometryError(failure); }

}  // namespace quorvel
