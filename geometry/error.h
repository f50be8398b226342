// The one error type of the whole system.
//
// Every failure is one of a few kinds that spreadsheet macro code knows by
// number and English text; the COM layer turns them into HRESULTs
// (0x800A0000 + number). Beside its kind a failure may know its cause: one
// kind stands for several causes (a subscript error is no points, a hull
// beyond its vertex limit or an order below 0), and the command-line tool
// says the cause in plain words.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>

namespace quorvel {

enum class ErrorKind : int32_t {
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  TypeMismatch = 13,
  InvalidUseOfNull = 94,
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

// The macro error number of a kind (6, 7, 9, 11, 13, 94).
constexpr int32_t error_number(ErrorKind kind) { return static_cast<int32_t>(kind); }

// The English text macro code shows for a kind, e.g. "Type mismatch".
const char* error_text(ErrorKind kind) noexcept;

class Error : public std::exception {
 public:
  explicit Error(ErrorKind kind, ErrorCause cause = ErrorCause::Unspecified) noexcept
      : kind_(kind), cause_(cause) {}
  ErrorKind kind() const noexcept { return kind_; }
  ErrorCause cause() const noexcept { return cause_; }
  int32_t number() const noexcept { return error_number(kind_); }
  const char* what() const noexcept override { return error_text(kind_); }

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
