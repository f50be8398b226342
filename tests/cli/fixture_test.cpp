// The shared fixtures through the tool's composition of the geometry on
// doubles. The worksheet suite runs the same files through the worksheet
// functions of both Windows builds.
#include <gtest/gtest.h>

#include "cli/outline.h"
#include "tests/common/fixtures.h"
#include "tests/common/double_rows.h"
#include "worksheet/macro_errors.h"

namespace quorvel {
namespace {

// Rows alone make an ordinary outcome: the flag for an empty result stays false and no error
// number is set.
fixtures::Outcome outcome_of(const DoubleTable& table) { return {test::rows_of(table), false, std::nullopt}; }

// Each way a calculation can end becomes an outcome, so a fixture that expects an error is
// compared like one that expects rows.
fixtures::Outcome run(const fixtures::Case& c) {
  try {
    switch (c.function) {
      case fixtures::Function::Quorvel: {
        // Order and ratio go in as optionals here, so leaving one out stays distinct from giving
        // 0; the other two functions put 0 in its place.
        const Outline outline = hull_outline(c.points, {c.order, c.ratio});
        if (!outline.rows) return {{}, true, std::nullopt};
        return outcome_of(*outline.rows);
      }
      case fixtures::Function::Blended: {
        int32_t order = c.order.value_or(0);
        return outcome_of(blended(c.points, order));
      }
      case fixtures::Function::Distance:
        return outcome_of(scaled(c.points, c.ratio.value_or(0)));
    }
  } catch (const Error& e) {
    // Only the library's own errors become numbers; another exception escapes and fails the test.
    return {{}, false, worksheet::macro_error(e.kind()).number};
  }
  return {};
}

class SharedFixture : public testing::TestWithParam<fixtures::Case> {};

TEST_P(SharedFixture, GivesTheExpectedBits) {
  if (auto diff = fixtures::difference(GetParam(), run(GetParam()))) FAIL() << *diff;
}

INSTANTIATE_TEST_SUITE_P(Doubles, SharedFixture,
                         testing::ValuesIn(fixtures::load_folder(QUORVEL_FIXTURES)),
                         [](const testing::TestParamInfo<fixtures::Case>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace quorvel
