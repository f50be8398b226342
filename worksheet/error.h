// The one error type of the worksheet functions: every failure that leaves
// them is one of the few kinds macro code knows (macro_errors.h gives each
// its number and text). Beside its kind a failure may know its cause: one
// kind stands for several causes (a subscript error is no points, a hull
// beyond its vertex limit or an order below 0), and the command-line tool
// says the cause in plain words.
//
// The geometry fails in its own words (geometry/error.h); the core runs it
// through in_worksheet_terms(), which gives each of its failures its kind.
#pragma once

#include <exception>
#include <string>

#include "geometry/error.h"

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
  Unspecified,    // only the kind is known
  NoRowSelected,  // a selection that leaves no points
  Failure,        // one the geometry names too: Error::failure() says which
};

// The kind in words, e.g. "type mismatch".
const char* kind_name(ErrorKind kind) noexcept;

class Error : public std::exception {
 public:
  explicit Error(ErrorKind kind, ErrorCause cause = ErrorCause::Unspecified) noexcept
      : kind_(kind), cause_(cause) {}
  // A failure the geometry names (of the core's own tables too), of the
  // kind its callers know it by.
  explicit Error(Failure failure) noexcept;
  explicit Error(const GeometryError& failure) noexcept : Error(failure.failure()) {}

  ErrorKind kind() const noexcept { return kind_; }
  ErrorCause cause() const noexcept { return cause_; }
  // The failure, when the cause is ErrorCause::Failure.
  Failure failure() const noexcept { return failure_; }
  const char* what() const noexcept override { return kind_name(kind_); }

 private:
  ErrorKind kind_;
  ErrorCause cause_;
  Failure failure_ = Failure::NoPoints;
};

// The cause in plain words, as a person is told it (the tool, the web
// add-in): "no row is selected: ...", "the hull has more than 128 vertices,
// ...", or the kind's name where no cause is known.
std::string cause_words(const Error& e);
// The same for a failure the geometry names.
std::string failure_cause_words(Failure failure);

[[noreturn]] void raise(ErrorKind kind, ErrorCause cause = ErrorCause::Unspecified);
[[noreturn]] void raise(Failure failure);

// The kind a failure of the geometry is to the worksheet functions' callers.
ErrorKind kind_of(Failure failure) noexcept;

// Runs work that calls into the geometry: a failure of it comes out as the
// Error of its kind.
template <class Work>
decltype(auto) in_worksheet_terms(Work&& work) {
  try {
    return work();
  } catch (const GeometryError& failure) {
    throw Error(failure);
  }
}

}  // namespace quorvel
