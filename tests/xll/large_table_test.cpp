// Large tables, where the XLL leaves the points well inside the hull out of
// its table: every call still gives what the COM add-in gives for the same
// cells, bit for bit, whatever the cloud's shape, its order, its ties, and
// the odd cells among the numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "tests/xll/support.h"

namespace quorvel::test::xll {
namespace {

// Below the rows that are shared out between threads, and above.
constexpr size_t rows = 20000;
constexpr size_t shared_rows = 70000;

enum class Cloud { square, crowded_circle, sorted_by_x, grid_with_ties, gaussian_far_out };

std::vector<CellValue> cloud(Cloud kind, size_t rows = quorvel::test::xll::rows) {
  std::mt19937_64 rng(41);
  const auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  std::vector<std::pair<double, double>> points;
  for (size_t k = 0; k < rows; ++k) {
    switch (kind) {
      case Cloud::square:
      case Cloud::sorted_by_x:
        points.emplace_back(unit(), unit());
        break;
      case Cloud::crowded_circle: {
        // 100 vertices on the circle, the rest within 1e-12 of its edges.
        const double step = 2 * std::numbers::pi / 100;
        const double angle = step * static_cast<double>(k % 100) + (k < 100 ? 0 : step * unit());
        const double radius = k < 100 ? 1 : std::cos(std::numbers::pi / 100) * (1 - 1e-12 * unit());
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
        break;
      }
      case Cloud::grid_with_ties:
        points.emplace_back(static_cast<double>(rng() % 15), static_cast<double>(rng() % 15));
        break;
      case Cloud::gaussian_far_out: {
        const double r = std::sqrt(-2 * std::log(1 - unit())), a = 2 * std::numbers::pi * unit();
        points.emplace_back(r * std::cos(a), k == rows / 3 ? 1e6 : r * std::sin(a));
        break;
      }
    }
  }
  if (kind == Cloud::sorted_by_x) std::sort(points.begin(), points.end());
  std::vector<CellValue> cells;
  for (size_t r = 0; r < rows; ++r) {
    cells.push_back({a1_of("", 'A', r + 1), Value::num(points[r].first)});
    cells.push_back({a1_of("", 'B', r + 1), Value::num(points[r].second)});
  }
  return cells;
}

// The cells with some replaced: as a1 name and value.
std::vector<CellValue> with(std::vector<CellValue> cells, const std::vector<CellValue>& replaced) {
  for (const CellValue& r : replaced) {
    for (CellValue& c : cells)
      if (c.a1 == r.a1) c.value = r.value;
  }
  return cells;
}

struct LargeCase {
  std::string name;
  std::vector<CellValue> cells;
  std::vector<Form> arguments;
};
void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.name; }

const Form all_rows = Form::ref("A1:B20000");
const Form all_shared_rows = Form::ref("A1:B70000");

std::vector<LargeCase> cases() {
  const Form omitted = Form::val(Value::missing());
  return {
      {"square", cloud(Cloud::square), {all_rows}},
      {"square_smoothed_and_scaled", cloud(Cloud::square), {all_rows, omitted, Form::val(Value::num(3)),
                                                            Form::val(Value::num(1.1))}},
      {"crowded_circle", cloud(Cloud::crowded_circle), {all_rows}},
      {"sorted_by_x", cloud(Cloud::sorted_by_x), {all_rows}},
      {"grid_with_ties", cloud(Cloud::grid_with_ties), {all_rows}},
      {"gaussian_far_out", cloud(Cloud::gaussian_far_out), {all_rows}},
      // Odd cells: converted as the COM add-in converts them, and never
      // taken into the sample.
      {"text_boolean_and_blank_cells",
       with(cloud(Cloud::square), {{"A7000", Value::str(L"0.5")},
                                   {"B7000", Value::str(L"2")},  // a vertex, from text
                                   {"A9000", Value::boolean_value(true)},
                                   {"B12000", Value::nil()}}),
       {all_rows}},
      {"error_cell_fails", with(cloud(Cloud::square), {{"B15000", Value::err(quorvel::xll::xlerrNA)}}), {all_rows}},
      {"text_cell_fails", with(cloud(Cloud::square), {{"A19999", Value::str(L"x")}}), {all_rows}},
      // Read by two threads: the odd cells of the later half are read on the
      // calling thread, after the plain numbers before them.
      {"shared_square", cloud(Cloud::square, shared_rows), {all_shared_rows}},
      {"shared_crowded_circle", cloud(Cloud::crowded_circle, shared_rows), {all_shared_rows}},
      {"shared_odd_cells_in_the_later_half",
       with(cloud(Cloud::square, shared_rows), {{"A40000", Value::str(L"1.5")},  // a vertex, from text
                                                {"B50000", Value::boolean_value(false)},
                                                {"A60000", Value::nil()},
                                                {"B69999", Value::str(L"0.5")}}),
       {all_shared_rows}},
      {"shared_error_cell_in_the_later_half",
       with(cloud(Cloud::square, shared_rows), {{"B45000", Value::err(quorvel::xll::xlerrDiv0)}}), {all_shared_rows}},
  };
}

class XllLargeTableTest : public ::testing::TestWithParam<LargeCase> {};

TEST_P(XllLargeTableTest, GivesWhatTheComAddInGives) {
  const LargeCase& c = GetParam();
  write_cells(c.cells);
  const Value through_com = com_call(L"Quorvel", c.cells, c.arguments);
  const Value through_xll = xll_call(L"Quorvel", c.arguments);
  EXPECT_TRUE(same_value(through_com, through_xll));
  EXPECT_EQ(host().values_not_freed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(XllLargeTables, XllLargeTableTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test::xll
