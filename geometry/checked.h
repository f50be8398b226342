// 32-bit counts: every addition or multiplication that leaves the signed
// 32-bit range is an overflow error, as it is for the host's Long counters.
#pragma once

#include <cstdint>

#include "geometry/error.h"

namespace quorvel {

inline int32_t checked_add(int32_t a, int32_t b) {
  int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) raise(ErrorKind::Overflow, ErrorCause::CountOverflow);
  return sum;
}

inline int32_t checked_sub(int32_t a, int32_t b) {
  int32_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) raise(ErrorKind::Overflow, ErrorCause::CountOverflow);
  return difference;
}

inline int32_t checked_mul(int32_t a, int32_t b) {
  int32_t product;
  if (__builtin_mul_overflow(a, b, &product)) raise(ErrorKind::Overflow, ErrorCause::CountOverflow);
  return product;
}

}  // namespace quorvel
