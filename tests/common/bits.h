// Comparisons of doubles by their bits, for every suite: -0 differs from 0,
// and a NaN equals the same NaN.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/point.h"

namespace quorvel::test {

bool same_bits(double a, double b);

// Two point lists, row by row, with a readable message for the first row
// that differs.
::testing::AssertionResult same_bits(const std::vector<Point>& expected,
                                     const std::vector<Point>& actual);

}  // namespace quorvel::test
