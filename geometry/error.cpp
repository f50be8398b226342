#include "geometry/error.h"

namespace quorvel {

const char* error_text(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Overflow: return "Overflow";
    case ErrorKind::OutOfMemory: return "Out of memory";
    case ErrorKind::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorKind::DivisionByZero: return "Division by zero";
    case ErrorKind::TypeMismatch: return "Type mismatch";
    case ErrorKind::InvalidUseOfNull: return "Invalid use of Null";
  }
  return "Unknown error";
}

void raise(ErrorKind kind, ErrorCause cause) { throw Error(kind, cause); }

}  // namespace quorvel
