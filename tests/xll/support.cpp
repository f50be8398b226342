/*
 * Makes one worksheet call by two routes and brings both outcomes to the same Value form for
 * comparison. A Form becomes either an XLOPER12 argument for the program's Host, whose sheets
 * write_cells filled, or a VARIANT for a call through IDispatch, where a Range is filled from the
 * cell list passed in. The two routes see the same cells only if write_cells was given that list
 * before xll_call. The COM route's HRESULT and VARIANT are folded into a Value, which same_value
 * can hold against the XLL's.
 */
#include "tests/xll/support.h"

#include <deque>
#include <sstream>

#include "tests/addin/support.h"
#include "tests/common/bits.h"
#include "tests/common/variants.h"
#include "tests/worksheet/range_double.h"

namespace quorvel::test::xll {

using namespace quorvel::xll;

namespace {

// "2!A1:B5" names sheet 2; no prefix, the caller's sheet.
std::pair<DWORD_PTR, std::string_view> sheet_and_address(std::string_view a1) {
  // The prefix is a single digit: in "2!A1:B5" the character '2' gives sheet id 2 and the address
  // starts at the third character.
  if (a1.size() > 2 && a1[1] == '!') return {static_cast<DWORD_PTR>(a1[0] - '0'), a1.substr(2)};
  return {Host::caller_sheet, a1};
}

// Splits at commas, so "A1:B2,D1:E2" gives two parts and a text without a comma gives itself. The
// parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> areas(std::string_view address) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t comma = address.find(',', start);
    parts.push_back(address.substr(start, comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

Argument xll_argument(const Form& form) {
  if (form.a1.empty()) return Argument(form.value);
  const auto [sheet, address] = sheet_and_address(form.a1);
  const auto parts = areas(address);
  if (parts.size() > 1) return Argument::areas_on(sheet, parts);
  return sheet == Host::caller_sheet ? Argument::reference(address) : Argument::reference_on(sheet, address);
}

// A value as Excel hands it to an Automation add-in.
Variant automation_value(const Value& value) {
  switch (value.type) {
    case xltypeNum: return Variant::from_double(value.number);
    case xltypeStr: return from_string(value.text);
    case xltypeBool: return Variant::from_bool(value.boolean);
    // An Automation error value is the XLL's code plus 2000: #N/A is 42 here and 2042 there.
    case xltypeErr: return worksheet_error(2000 + value.error);
    case xltypeMissing: return Variant::missing();
    case xltypeMulti:
      return array_of(VT_VARIANT, {1, value.rows}, {1, value.columns}, [&](int32_t r, int32_t c) {
        return automation_value(value.elements[static_cast<size_t>(r - 1) * value.columns + (c - 1)]);
      });
    default: return Variant();
  }
}

// The Range a reference stands for: its first area's row count, and every
// written cell of its sheet at or below and right of its top-left cell.
Variant range_of(const std::string& a1, const std::vector<CellValue>& cells) {
  const auto [sheet, address] = sheet_and_address(a1);
  const XLREF12 area = parse_a1(areas(address).front());
  auto range = RangeDouble::create(area.rwLast - area.rwFirst + 1);
  range->serve_blocks(true);
  for (const CellValue& cell : cells) {
    const auto [cell_sheet, cell_address] = sheet_and_address(cell.a1);
    const XLREF12 at = parse_a1(cell_address);
    // Cells past the area's last row or column are kept; only those above or left of its corner
    // are dropped. For C2:D9 the cell D3 lands at row 2, column 2.
    if (cell_sheet != sheet || at.rwFirst < area.rwFirst || at.colFirst < area.colFirst) continue;
    range->set(at.rwFirst - area.rwFirst + 1, at.colFirst - area.colFirst + 1, automation_value(cell.value));
  }
  return range->argument();
}

Value outcome_of(HRESULT hr, const VARIANT& result) {
  if (hr != S_OK) return Value::err(xlerrValue);
  if (V_VT(&result) == VT_EMPTY) return Value::nil();
  const auto rows = result_elements(result);
  std::vector<Value> elements;
  for (const auto& row : rows) {
    for (const Variant& element : row) {
      if (element.type() == VT_R8) elements.push_back(Value::num(V_R8(&element.get())));
      else if (element.type() == VT_EMPTY) elements.push_back(Value::nil());
      else elements.push_back(Value::str(L"an element of another type"));
    }
  }
  // Value::array throws unless the elements number exactly twice the rows. An element neither
  // number nor empty went in as text, so it cannot pass for a number in the comparison.
  return Value::array(static_cast<int32_t>(rows.size()), 2, std::move(elements));
}

struct Signature {
  DISPID id;
  size_t parameters;
};

Signature signature_of(std::wstring_view function) {
  if (function == L"Quorvel") return {quorvel_id, 4};
  if (function == L"Blended") return {blended_id, 2};
  return {distance_id, 2};
}

}  // namespace

const std::wstring& xll_path() {
  static const std::wstring path = QUORVEL_XLL_PATH;
  return path;
}

Host& host() {
  static Host* the_host = [] {
    // The host is not deleted, so the XLL stays loaded until the process ends. A failed open is
    // recorded as a test failure and the host is returned all the same.
    auto* made = new Host();
    if (!made->open(xll_path())) ADD_FAILURE() << "Quorvel.xll did not open";
    return made;
  }();
  return *the_host;
}

void write_cells(const std::vector<CellValue>& cells) {
  host().clear_sheets();
  for (const CellValue& cell : cells) {
    const auto [sheet, address] = sheet_and_address(cell.a1);
    const XLREF12 at = parse_a1(address);
    host().sheet(sheet).set(at.rwFirst, at.colFirst, cell.value);
  }
}

std::string a1_of(std::string_view sheet, char column, size_t row) {
  std::string name(sheet);
  name += column;
  name += std::to_string(row);
  return name;
}

Value xll_call(std::wstring_view function, const std::vector<Form>& arguments) {
  std::vector<Argument> list;
  for (const Form& form : arguments) list.push_back(xll_argument(form));
  return host().call(function, std::move(list));
}

Value com_call(std::wstring_view function, const std::vector<CellValue>& cells, const std::vector<Form>& arguments) {
  // S_FALSE, for a thread already initialised, also has to be balanced by CoUninitialize; a
  // failure must not be, hence the SUCCEEDED test at the end.
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Value outcome;
  {
    // The inner scope ends the object, the call and the held arguments before CoUninitialize runs;
    // the outcome outlives them as a plain Value.
    ComRef<IDispatch> object = create_object<IDispatch>();
    const Signature signature = signature_of(function);
    DispatchCall call(object.get(), signature.id);
    // Excel passes every argument by reference; an omitted one as the
    // missing marker.
    std::deque<Variant> held;
    for (size_t i = 0; i < signature.parameters; ++i) {
      if (i >= arguments.size() || (arguments[i].a1.empty() && arguments[i].value.type == xltypeMissing)) {
        call.arg(Variant::missing());
        continue;
      }
      const Form& form = arguments[i];
      // The call is given references to these Variants, and a deque does not move its elements
      // when it grows at the end, so the earlier ones stay valid.
      held.push_back(form.a1.empty() ? automation_value(form.value) : range_of(form.a1, cells));
      call.arg(reference_to(held.back()));
    }
    outcome = outcome_of(call.run(), call.result.get());
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return outcome;
}

::testing::AssertionResult same_value(const Value& expected, const Value& actual) {
  auto differ = [&](const char* what) {
    std::ostringstream text;
    text << what << ": expected " << expected << ", got " << actual;
    return ::testing::AssertionFailure() << text.str();
  };
  if (expected.type != actual.type) return differ("types differ");
  switch (expected.type) {
    case xltypeNum:
      // Bits, not ==: 0.0 and -0.0 differ, and a NaN equals one with the same bits.
      if (!same_bits(expected.number, actual.number)) return differ("numbers differ");
      break;
    case xltypeStr:
      if (expected.text != actual.text) return differ("texts differ");
      break;
    case xltypeBool:
      if (expected.boolean != actual.boolean) return differ("booleans differ");
      break;
    case xltypeErr:
      if (expected.error != actual.error) return differ("errors differ");
      break;
    case xltypeMulti:
      // Equal shapes mean equal element counts, which the loop needs to index both lists.
      if (expected.rows != actual.rows || expected.columns != actual.columns) return differ("shapes differ");
      for (size_t i = 0; i < expected.elements.size(); ++i)
        if (!same_value(expected.elements[i], actual.elements[i])) return differ("elements differ");
      break;
    default: break;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quorvel::test::xll
