/*
 * Throws the system's one error type and supplies the words its what() returns.
 */
#include "geometry/error.h"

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
  // Reached only by a value that is no enumerator, such as one made by a cast.
  return "unknown error";
}

void raise(ErrorKind kind, ErrorCause cause) { throw Error(kind, cause); }

}  // namespace quorvel
