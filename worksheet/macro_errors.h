// What the worksheet functions' failures are to their callers: each error
// kind as the number and English text that macro code knows it by (the COM
// add-in raises 0x800A0000 + number with that text; the command-line tool
// names them with --error-numbers). Plain C++, so the tool shares it.
#pragma once

#include <cstdint>
#include <string>

#include "worksheet/error.h"

namespace quorvel::worksheet {

struct MacroError {
  int32_t number;
  const char* text;
};

constexpr MacroError macro_error(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Overflow: return {6, "Overflow"};
    case ErrorKind::OutOfMemory: return {7, "Out of memory"};
    case ErrorKind::SubscriptOutOfRange: return {9, "Subscript out of range"};
    case ErrorKind::DivisionByZero: return {11, "Division by zero"};
    case ErrorKind::TypeMismatch: return {13, "Type mismatch"};
    case ErrorKind::InvalidUseOfNull: return {94, "Invalid use of Null"};
  }
  return {0, "Unknown error"};
}

// The error as a person is told it beside the cause: "Type mismatch, error 13".
inline std::string macro_error_words(ErrorKind kind) {
  const MacroError macro = macro_error(kind);
  return std::string(macro.text) + ", error " + std::to_string(macro.number);
}

}  // namespace quorvel::worksheet
