// The shared fixtures through the XLL: the points written into the model
// sheet and passed as a reference, or passed as an array value; each case
// must give the rows the fixture holds (which the COM add-in's own fixture
// test checks), bit for bit. A raised error is #VALUE!.
#include <gtest/gtest.h>

#include "tests/common/fixtures.h"
#include "tests/xll/support.h"

namespace quorvel::test::xll {
namespace {

using fixtures::Case;
using fixtures::Function;
using quorvel::xll::xlerrValue;
using quorvel::xll::xltypeErr;
using quorvel::xll::xltypeMulti;
using quorvel::xll::xltypeNil;

enum class PointsForm { Reference, ReferenceOnAnotherSheet, Array };

struct FixtureCall {
  Case fixture;
  PointsForm form;
};
void PrintTo(const FixtureCall& c, std::ostream* out) { *out << c.fixture.name; }

std::vector<FixtureCall> calls() {
  std::vector<FixtureCall> all;
  for (const Case& c : fixtures::load_folder(QUORVEL_FIXTURES)) {
    // A reference has at least one row: a case of no points is an array's.
    if (c.points.empty()) continue;
    for (PointsForm form : {PointsForm::Reference, PointsForm::ReferenceOnAnotherSheet, PointsForm::Array})
      all.push_back({c, form});
  }
  return all;
}

std::wstring name_of(Function function) {
  switch (function) {
    case Function::Quorvel: return L"Quorvel";
    case Function::Blended: return L"Blended";
    default: return L"distance";
  }
}

Form points_argument(const Case& c, PointsForm form) {
  if (form == PointsForm::Array) {
    std::vector<Value> elements;
    for (const Point& p : c.points) {
      elements.push_back(Value::num(p.x));
      elements.push_back(Value::num(p.y));
    }
    return Form::val(Value::array(static_cast<int32_t>(c.points.size()), 2, std::move(elements)));
  }
  // From row 2, column C: the reference's corner is not the sheet's.
  const std::string sheet = form == PointsForm::Reference ? "" : "2!";
  std::vector<CellValue> cells;
  for (size_t i = 0; i < c.points.size(); ++i) {
    cells.push_back({a1_of(sheet, 'C', i + 2), Value::num(c.points[i].x)});
    cells.push_back({a1_of(sheet, 'D', i + 2), Value::num(c.points[i].y)});
  }
  write_cells(cells);
  return Form::ref(sheet + "C2:" + a1_of("", 'D', c.points.size() + 1));
}

fixtures::Outcome outcome_of(const Case& c, const Value& result) {
  fixtures::Outcome outcome;
  if (result.type == xltypeNil) {
    outcome.empty = true;
  } else if (result.type == xltypeErr && result.error == xlerrValue) {
    // The XLL shows every failure as #VALUE!: it stands for the error the
    // fixture expects, and for no result rows.
    outcome.error = c.expect_error.value_or(-1);
  } else if (const auto rows = result.number_rows()) {
    for (const auto& [x, y] : *rows) outcome.rows.push_back({x, y});
  } else {
    ADD_FAILURE() << "not an array of numbers: " << result;
    outcome.error = -1;
  }
  return outcome;
}

class XllFixtureTest : public ::testing::TestWithParam<FixtureCall> {};

TEST_P(XllFixtureTest, GivesTheExpectedRows) {
  const Case& c = GetParam().fixture;
  const Form points = points_argument(c, GetParam().form);
  const Form order = c.order ? Form::val(Value::num(*c.order)) : Form::val(Value::missing());
  const Form ratio = c.ratio ? Form::val(Value::num(*c.ratio)) : Form::val(Value::missing());
  std::vector<Form> arguments;
  switch (c.function) {
    case Function::Quorvel: arguments = {points, Form::val(Value::missing()), order, ratio}; break;
    case Function::Blended: arguments = {points, order}; break;
    case Function::Distance: arguments = {points, ratio}; break;
  }
  const Value result = xll_call(name_of(c.function), arguments);
  const auto difference = fixtures::difference(c, outcome_of(c, result));
  EXPECT_FALSE(difference) << *difference;
}

std::string test_name(const ::testing::TestParamInfo<FixtureCall>& info) {
  static const char* const forms[] = {"reference", "other_sheet", "array"};
  return info.param.fixture.name + "_" + forms[static_cast<int>(info.param.form)];
}

INSTANTIATE_TEST_SUITE_P(XllFixtures, XllFixtureTest, ::testing::ValuesIn(calls()), test_name);

}  // namespace
}  // namespace quorvel::test::xll
