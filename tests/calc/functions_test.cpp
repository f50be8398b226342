// The extension's three functions on UNO values as Calc, or a macro,
// passes them (calc/functions.h): the answers as matrices, empty elements
// void, and every failure a RuntimeException whose message is the macro
// error's number and text. Calc's own behaviour is the Calc suite's
// (calc_test.py); these are the values only a macro can pass too.
#include "calc/functions.h"

#include <com/sun/star/uno/RuntimeException.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "calc/any_cells.h"
#include "tests/common/same_bits.h"

namespace quorvel {
namespace {

namespace uno = com::sun::star::uno;
using calc::AnyRows;

uno::Any number(double value) { return uno::Any(value); }
uno::Any text(std::u16string_view value) { return uno::Any(calc::ustring_of(value)); }
const uno::Any omitted;

// Rows of cells, as Calc passes a range.
uno::Any grid(std::initializer_list<std::initializer_list<uno::Any>> rows) {
  std::vector<uno::Sequence<uno::Any>> built;
  for (const auto& row : rows) built.emplace_back(std::data(row), static_cast<sal_Int32>(row.size()));
  return uno::Any(AnyRows(built.data(), static_cast<sal_Int32>(built.size())));
}

uno::Any points(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<uno::Sequence<uno::Any>> built;
  for (const auto& [x, y] : xy) {
    const uno::Any row[] = {number(x), number(y)};
    built.emplace_back(row, 2);
  }
  return uno::Any(AnyRows(built.data(), static_cast<sal_Int32>(built.size())));
}

// The message of the RuntimeException `call` raises, or "" when it answers.
template <class Call>
std::string failure_of(Call&& call) {
  try {
    call();
  } catch (const uno::RuntimeException& e) {
    return rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr();
  }
  return {};
}

double element(const AnyRows& answer, int row, int column) {
  double value = NAN;
  EXPECT_TRUE(answer[row][column] >>= value) << row << "," << column;
  return value;
}

const uno::Any square = points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}});

TEST(CalcFunctions, QuorvelAnswersTheHullAsAMatrix) {
  const AnyRows answer = calc::quorvel_of(square, omitted, omitted, omitted);
  ASSERT_EQ(answer.getLength(), 5);
  const double expected[5][2] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
  for (int r = 0; r < 5; ++r) {
    ASSERT_EQ(answer[r].getLength(), 2);
    for (int c = 0; c < 2; ++c) EXPECT_TRUE(test::same_bits(element(answer, r, c), expected[r][c])) << r << c;
  }
}

TEST(CalcFunctions, FailuresCarryTheMacroErrorsNumberAndText) {
  struct Case {
    const char* what;
    std::string message;
    AnyRows (*call)();
  };
  const Case cases[] = {
      {"text in a point", "13 Type mismatch",
       [] { return calc::quorvel_of(grid({{number(0), text(u"abc")}, {number(1), number(1)}}), omitted, omitted,
                                        omitted); }},
      {"points omitted", "13 Type mismatch", [] { return calc::quorvel_of(omitted, omitted, omitted, omitted); }},
      {"one column", "9 Subscript out of range",
       [] { return calc::quorvel_of(grid({{number(0)}, {number(1)}}), omitted, omitted, omitted); }},
      {"no row selected", "9 Subscript out of range",
       [] { return calc::quorvel_of(square, grid({{number(0)}, {number(0)}, {number(0)}, {number(0)}, {number(0)}}),
                                    omitted, omitted); }},
      {"Blended's order omitted", "13 Type mismatch", [] { return calc::blended_of(square, omitted); }},
      {"Blended's order overflows", "6 Overflow", [] { return calc::blended_of(square, number(3e9)); }},
      {"distance of one row", "11 Division by zero",
       [] { return calc::distance_of(points({{1, 2}}), number(1)); }},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.call), c.message) << c.what;
}

TEST(CalcFunctions, TheEmptyAnswerIsOneVoidElement) {
  const AnyRows answer = calc::quorvel_of(square, omitted, number(-1), omitted);
  ASSERT_EQ(answer.getLength(), 1);
  ASSERT_EQ(answer[0].getLength(), 1);
  EXPECT_FALSE(answer[0][0].hasValue());
}

TEST(CalcFunctions, EmptyElementsAreVoid) {
  const AnyRows answer = calc::blended_of(points({{1, 2}}), number(1));
  ASSERT_EQ(answer.getLength(), 1);
  EXPECT_FALSE(answer[0][0].hasValue());
  EXPECT_FALSE(answer[0][1].hasValue());
}

TEST(CalcFunctions, ValuesOnlyAMacroPassesAreRead) {
  // A macro's booleans and integers, and rows of unequal length: a row too
  // short for its second column is a subscript error.
  const uno::Any flags = grid({{uno::Any(true)}, {uno::Any(false)}, {uno::Any(true)}, {uno::Any(sal_Int32(1))},
                               {uno::Any(sal_Int16(0))}});
  const AnyRows selected = calc::quorvel_of(square, flags, uno::Any(sal_Int32(0)), omitted);
  EXPECT_EQ(selected.getLength(), 4);  // (0,0), (2,2), (0,2) and the closing row
  EXPECT_EQ(failure_of([] {
              return calc::quorvel_of(grid({{number(0), number(0)}, {number(1)}, {number(0), number(1)}}), omitted,
                                      omitted, omitted);
            }),
            "9 Subscript out of range");
  // An order of a type no rule reads does not convert: order 0.
  const AnyRows unsmoothed = calc::quorvel_of(square, omitted, uno::Any(sal_Int64(2)), omitted);
  EXPECT_EQ(unsmoothed.getLength(), 5);
}

TEST(CalcFunctions, OptionsOfOneCellAreTheirValueAndLargerOnesDoNotConvert) {
  EXPECT_EQ(calc::quorvel_of(square, omitted, grid({{number(1)}}), omitted).getLength(), 9);
  EXPECT_EQ(calc::quorvel_of(square, omitted, grid({{number(1), number(1)}}), omitted).getLength(), 5);
  // A single "" (a formula's) is text, which does not convert: ratio 0.
  const AnyRows on_the_mean = calc::quorvel_of(square, omitted, omitted, text(u""));
  ASSERT_EQ(on_the_mean.getLength(), 5);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(element(on_the_mean, r, 0), 1.0);
}

}  // namespace
}  // namespace quorvel
