// What the worksheet suites share beyond tests/common: COM set up once per
// program, a check that no test leaves a BSTR or SAFEARRAY behind, cell
// values written as table entries, and the worksheet functions called as the
// COM class calls them.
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

#include "automation/holders.h"
#include "geometry/point.h"
#include "tests/common/bits.h"
#include "tests/common/variants.h"
#include "worksheet/error.h"

namespace quorvel::test {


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

// The worksheet functions called as the COM class calls them.
Variant run_quorvel(Variant& points, Variant& selection, Variant& order, Variant& ratio);
Variant run_quorvel(Variant& points);
Variant run_blended(Variant& polygon, LONG& order);
Variant run_distance(Variant& polygon, double ratio);

// The error kind a call raises; none when it returns. A HostError fails the
// test, naming its HRESULT.
std::optional<ErrorKind> raised(const std::function<void()>& call);

}  // namespace quorvel::test
