/*
 * Compares two point lists, sizes first, then bits row by row up to the first difference, and
 * returns a GoogleTest result that carries the message. The size check must come first, for the
 * loop indexes both lists by the length of `expected`.
 */
#include "tests/common/bits.h"

#include <sstream>

namespace quorvel::test {

::testing::AssertionResult same_bits(const std::vector<Point>& expected,
                                     const std::vector<Point>& actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure()
           << "expected " << expected.size() << " rows, got " << actual.size();
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!same_bits(expected[i].x, actual[i].x) || !same_bits(expected[i].y, actual[i].y)) {
      std::ostringstream message;
      // 17 significant digits tell different finite doubles apart; with the default of 6, both
      // could print alike.
      message.precision(17);
      message << "row " << i + 1 << ": expected " << expected[i].x << " " << expected[i].y
              << ", got " << actual[i].x << " " << actual[i].y;
      return ::testing::AssertionFailure() << message.str();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quorvel::test
