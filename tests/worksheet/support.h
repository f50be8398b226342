// What the worksheet suites share: COM set up once per program, a check
// that no test leaves a BSTR or SAFEARRAY behind, cell values written as
// table entries, and builders for the arguments and readers for the results
// of the worksheet functions.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "geometry/point.h"
#include "worksheet/variant.h"

namespace quorvel::test {

using worksheet::Bounds;
using worksheet::Variant;

// Blocks of COM task memory alive now. BSTRs and SAFEARRAYs are made from
// it; the test programs run with OANOCACHE=1 so that a freed BSTR is given
// back at once rather than kept in oleaut32's cache.
long live_task_memory();

// Every worksheet test derives from this: the task memory alive at its end
// must be what was alive at its start, whatever path the calls took.
class WorksheetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  long baseline_ = 0;
};

// A cell value as a table of cases writes it.
struct CellValue {
  enum class Kind { Empty, Null, Number, Text, Boolean, Date, Error, Missing, Array };
  Kind kind = Kind::Empty;
  double number = 0;
  std::wstring text;

  static CellValue empty() { return {Kind::Empty, 0, {}}; }
  static CellValue null() { return {Kind::Null, 0, {}}; }
  static CellValue of(double number) { return {Kind::Number, number, {}}; }
  static CellValue text_of(std::wstring text) { return {Kind::Text, 0, std::move(text)}; }
  static CellValue boolean(bool value) { return {Kind::Boolean, value ? 1.0 : 0.0, {}}; }
  static CellValue date(double serial) { return {Kind::Date, serial, {}}; }
  // A worksheet error value: #VALUE! is 2015, #N/A 2042.
  static CellValue error(int code) { return {Kind::Error, static_cast<double>(code), {}}; }
  static CellValue missing() { return {Kind::Missing, 0, {}}; }
  static CellValue array() { return {Kind::Array, 0, {}}; }

  Variant make() const;
};
void PrintTo(const CellValue& value, std::ostream* out);

// The VT_ERROR value callers pass for an omitted optional argument.
Variant missing();
// A VT_ERROR worksheet error value (2015 is #VALUE!).
Variant worksheet_error(int code);

// A two-dimensional array of `element_type` with the given bounds (an upper
// bound one below the lower makes a dimension without elements), each
// element made by `element`; VT_VARIANT arrays take the Variant itself, other
// types its conversion.
Variant array_of(VARTYPE element_type, Bounds rows, Bounds columns,
                 const std::function<Variant(int32_t row, int32_t column)>& element);
// Points in rows 1..n, x in column 1 and y in column 2. With a lower bound
// below 1 the rows and columns before 1 hold values that fail any read.
Variant points_array(const std::vector<Point>& points, VARTYPE element_type = VT_R8,
                     int32_t lower = 1);
// A one-dimensional array of n elements, 1..n.
Variant vector_of(int32_t n);

// The worksheet functions called as the COM class calls them.
Variant run_quorvel(Variant& points, Variant& selection, Variant& order, Variant& ratio);
Variant run_quorvel(Variant& points);
Variant run_blended(Variant& polygon, LONG& order);
Variant run_distance(Variant& polygon, double ratio);

// The error kind a call raises; none when it returns. A HostError fails the
// test, naming its HRESULT.
std::optional<ErrorKind> raised(const std::function<void()>& call);

// A result that must be a closed polygon: VT_ARRAY | VT_VARIANT, bounds
// 1..rows and 1..2. Its elements, row by row.
std::vector<std::vector<Variant>> result_elements(const VARIANT& result);
// The same, each element a double (VT_R8); an empty element reads as 0.
std::vector<Point> result_points(const VARIANT& result);

// Exact comparison of two point lists, bit for bit, with a readable message.
::testing::AssertionResult same_bits(const std::vector<Point>& expected,
                                     const std::vector<Point>& actual);

}  // namespace quorvel::test
