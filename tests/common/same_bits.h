// Doubles compared by their bits, for every suite and fuzzer: -0 differs
// from 0, and a NaN equals the same NaN. Plain C++ (bits.h adds the
// GoogleTest comparison of point lists).
#pragma once

#include <cstring>

namespace quorvel::test {

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace quorvel::test
