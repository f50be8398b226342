#include "worksheet/error.h"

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
  return "unknown error";
}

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

Error::Error(Failure failure) noexcept : kind_(kind_of(failure)), cause_(ErrorCause::Failure), failure_(failure) {}

void raise(ErrorKind kind, ErrorCause cause) { throw Error(kind, cause); }

void raise(Failure failure) { throw Error(failure); }

}  // namespace quorvel
