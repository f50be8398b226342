// The shared fixtures through the worksheet core's three functions, on points
// in memory. The worksheet and XLL suites run the same files through the COM
// add-in and the XLL of both Windows builds, the tool's suite through the
// executable.
#include <gtest/gtest.h>

#include "tests/common/double_rows.h"
#include "tests/common/fixtures.h"
#include "tests/worksheet/core/cells.h"
#include "worksheet/cell_ops.h"
#include "worksheet/functions.h"
#include "worksheet/macro_errors.h"

namespace quorvel {
namespace {

using worksheet::Cell;

fixtures::Outcome outcome_of(const worksheet::ResultTable& table) { return {test::rows_of(table), false, std::nullopt}; }

fixtures::Outcome run(const fixtures::Case& c) {
  try {
    switch (c.function) {
      case fixtures::Function::Quorvel: {
        test::PointCells cells(c.points);
        const Cell order = c.order ? Cell::of(*c.order) : Cell::missing();
        const Cell ratio = c.ratio ? Cell::of(*c.ratio) : Cell::missing();
        const auto result = worksheet::quorvel(static_cast<int32_t>(c.points.size()), cells,
                                               static_cast<test::PointCells*>(nullptr), order, ratio,
                                               worksheet::no_host_rules());
        if (!result) return {{}, true, std::nullopt};
        return outcome_of(*result);
      }
      case fixtures::Function::Blended: {
        int32_t order = c.order.value_or(0);
        return outcome_of(worksheet::blended(worksheet::PointGrid(c.points), order));
      }
      case fixtures::Function::Distance:
        return outcome_of(worksheet::distance(worksheet::PointGrid(c.points), c.ratio.value_or(0)));
    }
  } catch (const Error& e) {
    return {{}, false, worksheet::macro_error(e.kind()).number};
  }
  return {};
}

class SharedFixture : public testing::TestWithParam<fixtures::Case> {};

TEST_P(SharedFixture, GivesTheExpectedBits) {
  if (auto diff = fixtures::difference(GetParam(), run(GetParam()))) FAIL() << *diff;
}

INSTANTIATE_TEST_SUITE_P(Core, SharedFixture, testing::ValuesIn(fixtures::load_folder(QUORVEL_FIXTURES)),
                         [](const testing::TestParamInfo<fixtures::Case>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel
