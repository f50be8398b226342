// The one error type of the whole system.
//
// Every failure is one of a few kinds: an index outside a table, a count
// beyond 32 bits, memory that cannot be had, a division by zero, and the
// two a conversion meets (a value of the wrong kind, a null). The worksheet
// layer gives each kind the number and text macro code knows it by
// (worksheet/macro_errors.h). Beside its kind a failure may know its cause:
// one kind stands for several causes (a subscript error is no points, a hull
// beyond its vertex limit or an order below 0), and the command-line tool
// says the cause in plain words.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>

namespace quorvel {

enum class ErrorKind {
  Overflow,
  OutOfMemory,
  SubscriptOutOfRange,
  DivisionByZero,
  TypeMismatch,
  InvalidUseOfNull,
};

// Why a failure happened, where the raising code knows it. The cause never
// changes the kind, its number or its text.
enum class ErrorCause {
  Unspecified,      // only the kind is known
  NoPoints,         // a hull of no points
  NoRowSelected,    // a selection that leaves no points
  TooManyVertices,  // a hull beyond max_hull_vertices
  TooManyPoints,    // more points than 32-bit row numbers count
  OrderBelowZero,   // a blended curve of order -1 or less
  CountOverflow,    // a row count that leaves the 32-bit range
  NoRows,           // a polygon of no rows
  SingleRow,        // scaling a polygon of one row: 0 / 0 at the mean
  MemoryExhausted,
};

// The kind in words, e.g. "type mismatch".
const char* kind_name(ErrorKind kind) noexcept;

class Error : public std::exception {
 public:
  explicit Error(ErrorKind kind, ErrorCause cause = ErrorCause::Unspecified) noexcept
      : kind_(kind), cause_(cause) {}
  ErrorKind kind() const noexcept { return kind_; }
  ErrorCause cause() const noexcept { return cause_; }
  const char* what() const noexcept override { return kind_name(kind_); }

 private:
  ErrorKind kind_;
  ErrorCause cause_;
};

[[noreturn]] void raise(ErrorKind kind, ErrorCause cause = ErrorCause::Unspecified);

// Runs an allocation; memory that cannot be had is the out-of-memory error,
// never a crash.
template <class Allocate>
decltype(auto) allocating(Allocate&& allocate) {
  try {
    return allocate();
  } catch (const std::bad_alloc&) {
    raise(ErrorKind::OutOfMemory, ErrorCause::MemoryExhausted);
  } catch (const std::length_error&) {
    raise(ErrorKind::OutOfMemory, ErrorCause::MemoryExhausted);
  }
}

}  // namespace quorvel
