/*
 * Maps failures to error kinds, puts kinds and causes into words, and throws them as Error. A
 * geometry Failure passes through kind_of() when its Error is built, while the Failure itself is
 * kept so that cause_words() can later say more than the kind does.
 */
#include "worksheet/error.h"

#include "geometry/hull.h"

namespace quorvel {

const char* kind_name(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Overflow: return "overflow";
    case ErrorKind::OutOfMemory: return "out of memory";
    case ErrorKind::SubscriptOutOfRange: return "subscript out of range";
    case ErrorKind::DivisionByZero: return "division by zero";
    case ErrorKind::TypeMismatch: return "type mismatch";
    case ErrorKind::InvalidUseOfNull: return "invalid use of null";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown error";
}

// Several failures share one kind, so the kind alone cannot be turned back into its failure.
ErrorKind kind_of(Failure failure) noexcept {
  switch (failure) {
    case Failure::NoPoints:
    case Failure::TooManyVertices:
    case Failure::OrderBelowZero:
    case Failure::NoRows:
    case Failure::OutsideTable: return ErrorKind::SubscriptOutOfRange;
    case Failure::TooManyPoints:
    case Failure::CountOverflow: return ErrorKind::Overflow;
    case Failure::SingleRow: return ErrorKind::DivisionByZero;
    case Failure::MemoryExhausted: return ErrorKind::OutOfMemory;
  }
  return ErrorKind::OutOfMemory;
}

// Setting the cause to Failure marks failure_ as meaningful; with the other constructor it just
// keeps its default.
Error::Error(Failure failure) noexcept : kind_(kind_of(failure)), cause_(ErrorCause::Failure), failure_(failure) {}

std::string failure_cause_words(Failure failure) {
  switch (failure) {
    case Failure::NoPoints: return "there are no points";
    case Failure::TooManyVertices:
      // The number comes from the constant, so the message follows a change of the limit.
      return "the hull has more than " + std::to_string(max_hull_vertices) + " vertices, the most it may have";
    case Failure::TooManyPoints: return "more points than 32-bit row numbers count";
    case Failure::OrderBelowZero: return "an order of -1 or less cannot be smoothed";
    case Failure::CountOverflow: return "the order makes the curve's row count overflow a 32-bit count";
    case Failure::NoRows: return "the polygon has no rows";
    case Failure::SingleRow: return "a polygon of a single row has no vertex to scale about";
    case Failure::MemoryExhausted: return "not enough memory";
    // This one has no wording here and takes the text of failure_words() below.
    case Failure::OutsideTable: break;
  }
  return failure_words(failure);
}

std::string cause_words(const Error& e) {
  switch (e.cause()) {
    case ErrorCause::NoRowSelected: return "no row is selected: every flag is FALSE, 0 or empty";
    case ErrorCause::Failure: return failure_cause_words(e.failure());
    case ErrorCause::Unspecified: break;
  }
  // With no known cause, what() gives the kind's name.
  return e.what();
}

void raise(ErrorKind kind, ErrorCause cause) { throw Error(kind, cause); }

void raise(Failure failure) { throw Error(failure); }

}  // namespace quorvel
