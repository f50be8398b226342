// What the XLL's suites share: the host with Quorvel.xll open for the whole
// program, cells written in A1 notation, and the same call made through the
// COM add-in (Quorvel.dll through IDispatch, a Range stood in for by the
// worksheet suite's RangeDouble over the same cells), for comparing bits.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/xll/xll_host.h"

namespace quorvel::test::xll {

const std::wstring& xll_path();

// The program's host, the XLL opened at the first use.
Host& host();

// A cell in A1 notation, on the caller's sheet or, with a "2!" prefix, on
// sheet 2.
struct CellValue {
  std::string a1;
  Value value;
};
void write_cells(const std::vector<CellValue>& cells);
// The A1 name of a cell, with a sheet prefix ("" or "2!").
std::string a1_of(std::string_view sheet, char column, size_t row);

// One argument of a call, as a formula gives it: a reference in A1 notation
// ("A1:B5", "2!A1:B5" on sheet 2, "2!A1:B2,D1:E2" of several areas), or a
// value.
struct Form {
  std::string a1;  // empty: the value
  Value value;
  static Form ref(std::string a1) { return {std::move(a1), {}}; }
  static Form val(Value value) { return {{}, std::move(value)}; }
};

// The call through the XLL in the program's host.
Value xll_call(std::wstring_view function, const std::vector<Form>& arguments);

// The same call through the COM add-in, as Excel would make it, its
// outcome in the form the XLL gives it: #VALUE! for a failed call, Nil for
// an empty result, the array's elements otherwise.
Value com_call(std::wstring_view function, const std::vector<CellValue>& cells, const std::vector<Form>& arguments);

// Equal kinds and, for numbers, equal bits, element by element.
::testing::AssertionResult same_value(const Value& expected, const Value& actual);

}  // namespace quorvel::test::xll
