// The one error type of the whole system.
//
// Every failure is one of a few kinds that spreadsheet macro code knows by
// number and English text; the COM layer turns them into HRESULTs
// (0x800A0000 + number), the command-line tool into a one-line message.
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

// The macro error number of a kind (6, 7, 9, 11, 13, 94).
constexpr int32_t error_number(ErrorKind kind) { return static_cast<int32_t>(kind); }

// The English text macro code shows for a kind, e.g. "Type mismatch".
const char* error_text(ErrorKind kind) noexcept;

class Error : public std::exception {
 public:
  explicit Error(ErrorKind kind) noexcept : kind_(kind) {}
  ErrorKind kind() const noexcept { return kind_; }
  int32_t number() const noexcept { return error_number(kind_); }
  const char* what() const noexcept override { return error_text(kind_); }

 private:
  ErrorKind kind_;
};

[[noreturn]] void raise(ErrorKind kind);

// Runs an allocation; memory that cannot be had is the out-of-memory error,
// never a crash.
template <class Allocate>
decltype(auto) allocating(Allocate&& allocate) {
  try {
    return allocate();
  } catch (const std::bad_alloc&) {
    raise(ErrorKind::OutOfMemory);
  } catch (const std::length_error&) {
    raise(ErrorKind::OutOfMemory);
  }
}

}  // namespace quorvel
