// 32-bit counts: every addition, subtraction or multiplication that leaves
// the signed 32-bit range fails (Failure::CountOverflow) rather than wraps.
#pragma once

#include <cstdint>

#include "geometry/error.h"

namespace quorvel {

inline int32_t checked_add(int32_t a, int32_t b) {
  int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) fail(Failure::CountOverflow);
  return sum;
}

inline int32_t checked_sub(int32_t a, int32_t b) {
  int32_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) fail(Failure::CountOverflow);
  return difference;
}

inline int32_t checked_mul(int32_t a, int32_t b) {
  int32_t product;
  if (__builtin_mul_overflow(a, b, &product)) fail(Failure::CountOverflow);
  return product;
}

}  // namespace quorvel
