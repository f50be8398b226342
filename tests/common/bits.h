// Comparisons by bits for the GoogleTest suites: doubles (same_bits.h) and
// point lists.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/point.h"
#include "tests/common/same_bits.h"

namespace quorvel::test {

// Two point lists, row by row, with a readable message for the first row
// that differs.
::testing::AssertionResult same_bits(const std::vector<Point>& expected,
                                     const std::vector<Point>& actual);

}  // namespace quorvel::test
