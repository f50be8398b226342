// Cell kinds and argument forms: every call through the XLL gives what the
// COM add-in gives when Excel calls it with the same cells (a reference as a
// Range over the same sheet, a value as the VARIANT Excel hands over), bit
// for bit; a failed COM call is #VALUE!, an empty result Nil.
#include <gtest/gtest.h>

#include "tests/xll/support.h"

namespace quorvel::test::xll {
namespace {

using quorvel::xll::xlerrNA;
using quorvel::xll::xlerrValue;

// One comparison: the sheet's contents, the function, and its arguments. The name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
struct KindCase {
  std::string name;
  std::wstring function;
  // Each entry is an address with its value, such as A3 with the text 7.5; an address not listed
  // stays blank.
  std::vector<CellValue> cells;
  // In the function's own order. Trailing optional arguments are simply left off, while one
  // skipped in the middle needs a placeholder.
  std::vector<Form> arguments;
};
// GoogleTest would otherwise describe a failing case by its raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

Value num(double v) { return Value::num(v); }
Value str(std::wstring_view v) { return Value::str(v); }
Value boolean(bool v) { return Value::boolean_value(v); }
// Takes the XLL's error codes, where #N/A is 42, and not the codes a VARIANT error is written
// with, where it is 2042.
Value err(int code) { return Value::err(code); }
Value row_values(std::vector<Value> values) {
  // The size is taken before the vector is moved from. The list must have an even length, two
  // values to a row: eight values make four rows, such as (0, 0), (3, 1), (1, 4), (1, 1).
  const auto n = static_cast<int32_t>(values.size());
  return Value::array(n / 2, 2, std::move(values));
}

// A pentagon with a point inside, rows 1 to 6 of columns A and B.
std::vector<CellValue> pentagon(const std::string& sheet = "") {
  // The first five points are the corners and the sixth, (2, 2), lies inside, so a hull of all six
  // rows must drop one.
  const double points[6][2] = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {2, 2}};
  std::vector<CellValue> cells;
  for (int r = 0; r < 6; ++r) {
    // Sheet rows count from 1, so r = 2 writes the point (5, 3) to A3 and B3. A case that
    // overrides A3 therefore changes the x of the third point only.
    cells.push_back({a1_of(sheet, 'A', r + 1), num(points[r][0])});
    cells.push_back({a1_of(sheet, 'B', r + 1), num(points[r][1])});
  }
  return cells;
}

// The additions go after the base cells. When both name the same address, as when A3 is 5 in the
// pentagon and 7.5 in a case, the list holds it twice with the replacement last, so the order must
// be kept.
std::vector<CellValue> with(std::vector<CellValue> cells, const std::vector<CellValue>& more) {
  cells.insert(cells.end(), more.begin(), more.end());
  return cells;
}

// A closed square as Quorvel returns it, rows 1 to 5 of columns D and E.
std::vector<CellValue> square_polygon() {
  // Row 5 repeats row 1, which closes the ring: four corners take five rows. The corners run
  // clockwise with y pointing up.
  const double rows[5][2] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
  std::vector<CellValue> cells;
  for (int r = 0; r < 5; ++r) {
    cells.push_back({a1_of("", 'D', r + 1), num(rows[r][0])});
    cells.push_back({a1_of("", 'E', r + 1), num(rows[r][1])});
  }
  return cells;
}

const Form points = Form::ref("A1:B6");
// Holds the place of a skipped optional argument, so that in {points, omitted, order} the third
// value still lands on the order.
const Form omitted = Form::val(Value::missing());

// Quorvel takes points, selection, order and ratio; Blended takes a polygon and an order; distance
// takes a polygon and a ratio. No expected value is written here: a name such as
// points_number_fails tells what the case is about, while the test compares only the two routes
// with each other. A change of behaviour made in both add-ins alike therefore passes, and the name
// must then be brought up to date by hand. A new case needs only an entry in this list.
std::vector<KindCase> cases() {
  // Some inputs depend on what is left unwritten. H1 is blank unless a case adds it, so
  // order_blank_cell refers to an empty cell. In short_selection_reads_on_below_it the reference
  // covers C1:C2 for six points, and the cells below it hold 0, 1, 1 and a blank, so the result
  // tells whether they were read: with them, rows 1, 2, 4 and 5 are flagged. The array counterpart
  // has just two values and nothing below. In order_halves_to_even, 2.5 lies midway between 2 and
  // 3, so the rounding rule decides.
  return {
      // Points: forms of the argument.
      {"points_reference", L"Quorvel", pentagon(), {points}},
      {"points_on_another_sheet", L"Quorvel", pentagon("2!"), {Form::ref("2!A1:B6")}},
      {"points_one_column_reference_takes_y_from_the_right", L"Quorvel", pentagon(), {Form::ref("A1:A6")}},
      {"points_one_cell_reference", L"Quorvel", pentagon(), {Form::ref("A3")}},
      {"points_whole_columns", L"Quorvel", pentagon(), {Form::ref("A:B")}},
      {"points_first_area_of_several", L"Quorvel", pentagon("2!"), {Form::ref("2!A2:B5,A1:B6")}},
      {"points_array_value",
       L"Quorvel",
       {},
       {Form::val(row_values({num(0), num(0), num(3), num(1), num(1), num(4), num(1), num(1)}))}},
      {"points_one_column_array_fails", L"Quorvel", {}, {Form::val(Value::array(3, 1, {num(1), num(2), num(3)}))}},
      {"points_number_fails", L"Quorvel", {}, {Form::val(num(3))}},
      {"points_text_fails", L"Quorvel", {}, {Form::val(str(L"A1:B6"))}},
      {"points_missing_fails", L"Quorvel", {}, {omitted}},
      // Points: kinds of cells.
      {"blank_x_is_zero", L"Quorvel", with(pentagon(), {{"A3", Value::nil()}}), {points}},
      {"text_of_a_number", L"Quorvel", with(pentagon(), {{"A3", str(L"7.5")}, {"B4", str(L" 6 ")}}), {points}},
      {"text_not_a_number_fails", L"Quorvel", with(pentagon(), {{"B2", str(L"abc")}}), {points}},
      {"empty_text_fails", L"Quorvel", with(pentagon(), {{"B2", str(L"")}}), {points}},
      {"booleans_are_minus_one_and_zero", L"Quorvel", with(pentagon(), {{"A2", boolean(true)}, {"B5", boolean(false)}}),
       {points}},
      {"error_cell_fails", L"Quorvel", with(pentagon(), {{"A4", err(xlerrNA)}}), {points}},
      {"array_with_text_and_blank",
       L"Quorvel",
       {},
       {Form::val(row_values({num(0), Value::nil(), str(L"3"), num(1), boolean(true), num(4)}))}},
      // Selection.
      {"flags_of_every_kind",
       L"Quorvel",
       with(pentagon(), {{"C1", boolean(true)}, {"C2", num(1)}, {"C3", boolean(false)}, {"C4", num(0)},
                         {"C5", str(L"True")}, {"C6", num(-3)}}),
       {points, Form::ref("C1:C6")}},
      {"blank_flag_leaves_the_row_out", L"Quorvel", with(pentagon(), {{"C1", num(1)}, {"C2", num(1)}, {"C4", num(1)}}),
       {points, Form::ref("C1:C6")}},
      {"flag_text_not_a_boolean_fails", L"Quorvel", with(pentagon(), {{"C1", str(L"yes")}}),
       {points, Form::ref("C1:C6")}},
      {"flag_error_fails", L"Quorvel", with(pentagon(), {{"C2", err(xlerrValue)}}), {points, Form::ref("C1:C6")}},
      {"short_selection_reads_on_below_it",
       L"Quorvel",
       with(pentagon(), {{"C1", num(1)}, {"C2", num(1)}, {"C3", num(0)}, {"C4", num(1)}, {"C5", num(1)}}),
       {points, Form::ref("C1:C2")}},
      {"selection_on_another_sheet", L"Quorvel",
       with(pentagon(), {{"2!F3", num(1)}, {"2!F4", num(1)}, {"2!F5", num(1)}}), {points, Form::ref("2!F2:F7")}},
      {"no_row_selected_fails", L"Quorvel", pentagon(), {points, Form::ref("C1:C6")}},
      {"selection_array_shorter_than_the_points_fails", L"Quorvel", pentagon(),
       {points, Form::val(Value::array(2, 1, {num(1), num(1)}))}},
      {"selection_array", L"Quorvel", pentagon(),
       {points, Form::val(Value::array(6, 1, {num(1), num(1), num(0), boolean(true), num(1), num(1)}))}},
      {"selection_number_fails", L"Quorvel", pentagon(), {points, Form::val(num(1))}},
      // order and ratio.
      {"order_number", L"Quorvel", pentagon(), {points, omitted, Form::val(num(2))}},
      {"order_halves_to_even", L"Quorvel", pentagon(), {points, omitted, Form::val(num(2.5))}},
      {"order_text", L"Quorvel", pentagon(), {points, omitted, Form::val(str(L"3"))}},
      {"order_text_not_a_number_is_no_smoothing", L"Quorvel", pentagon(), {points, omitted, Form::val(str(L"x"))}},
      {"order_true_is_empty", L"Quorvel", pentagon(), {points, omitted, Form::val(boolean(true))}},
      {"order_error_is_no_smoothing", L"Quorvel", pentagon(), {points, omitted, Form::val(err(xlerrNA))}},
      {"order_one_cell_reference", L"Quorvel", with(pentagon(), {{"H1", num(1)}}),
       {points, omitted, Form::ref("H1")}},
      {"order_blank_cell", L"Quorvel", pentagon(), {points, omitted, Form::ref("H1")}},
      {"order_larger_reference_is_no_smoothing", L"Quorvel", with(pentagon(), {{"H1", num(1)}, {"H2", num(1)}}),
       {points, omitted, Form::ref("H1:H2")}},
      {"order_array_is_no_smoothing", L"Quorvel", pentagon(),
       {points, omitted, Form::val(Value::array(1, 1, {num(2)}))}},
      {"ratio_number", L"Quorvel", pentagon(), {points, omitted, omitted, Form::val(num(0.75))}},
      {"ratio_with_order", L"Quorvel", pentagon(), {points, omitted, Form::val(num(1)), Form::val(num(1.5))}},
      {"ratio_blank_cell_is_zero", L"Quorvel", pentagon(), {points, omitted, omitted, Form::ref("H1")}},
      {"ratio_text", L"Quorvel", pentagon(), {points, omitted, omitted, Form::val(str(L"0.5"))}},
      {"ratio_error_is_zero", L"Quorvel", pentagon(), {points, omitted, omitted, Form::val(err(xlerrNA))}},
      {"ratio_nil_value", L"Quorvel", pentagon(), {points, omitted, omitted, Form::val(Value::nil())}},
      // Blended.
      {"blended_reference", L"Blended", square_polygon(), {Form::ref("D1:E5"), Form::val(num(1))}},
      {"blended_one_column_reference", L"Blended", square_polygon(), {Form::ref("D1:D5"), Form::val(num(2))}},
      {"blended_array", L"Blended", {},
       {Form::val(row_values({num(0), num(0), num(1), num(1), num(2), num(0), num(0), num(0)})), Form::val(num(1))}},
      {"blended_order_missing_fails", L"Blended", square_polygon(), {Form::ref("D1:E5"), omitted}},
      {"blended_order_text", L"Blended", square_polygon(), {Form::ref("D1:E5"), Form::val(str(L"2"))}},
      {"blended_order_text_not_a_number_fails", L"Blended", square_polygon(),
       {Form::ref("D1:E5"), Form::val(str(L"two"))}},
      {"blended_order_reference", L"Blended", with(square_polygon(), {{"H1", num(3)}}),
       {Form::ref("D1:E5"), Form::ref("H1")}},
      {"blended_order_blank_cell", L"Blended", square_polygon(), {Form::ref("D1:E5"), Form::ref("H1")}},
      {"blended_order_below_zero_fails", L"Blended", square_polygon(), {Form::ref("D1:E5"), Form::val(num(-2))}},
      {"blended_order_array_fails", L"Blended", square_polygon(),
       {Form::ref("D1:E5"), Form::val(Value::array(1, 1, {num(1)}))}},
      {"blended_cells_of_every_kind", L"Blended",
       with(square_polygon(), {{"D2", str(L"0.5")}, {"E3", boolean(true)}, {"D4", Value::nil()}}),
       {Form::ref("D1:E5"), Form::val(num(1))}},
      {"blended_number_fails", L"Blended", {}, {Form::val(num(1)), Form::val(num(1))}},
      // distance.
      {"distance_reference", L"distance", square_polygon(), {Form::ref("D1:E5"), Form::val(num(0.5))}},
      {"distance_on_another_sheet", L"distance", {{"2!A1", num(1)}, {"2!B1", num(1)}, {"2!A2", num(3)}, {"2!B2", num(5)},
                                                {"2!A3", num(1)}, {"2!B3", num(1)}},
       {Form::ref("2!A1:B3"), Form::val(num(2))}},
      {"distance_ratio_missing_fails", L"distance", square_polygon(), {Form::ref("D1:E5"), omitted}},
      {"distance_ratio_text", L"distance", square_polygon(), {Form::ref("D1:E5"), Form::val(str(L"1.5"))}},
      {"distance_ratio_boolean", L"distance", square_polygon(), {Form::ref("D1:E5"), Form::val(boolean(true))}},
      {"distance_ratio_error_fails", L"distance", square_polygon(), {Form::ref("D1:E5"), Form::val(err(xlerrNA))}},
      {"distance_ratio_reference", L"distance", with(square_polygon(), {{"H1", num(3)}}),
       {Form::ref("D1:E5"), Form::ref("H1")}},
      {"distance_one_row_fails", L"distance", square_polygon(), {Form::ref("D1:E1"), Form::val(num(2))}},
      {"distance_error_cell_fails", L"distance", with(square_polygon(), {{"E2", err(xlerrNA)}}),
       {Form::ref("D1:E5"), Form::val(num(2))}},
  };
}

class XllCellKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(XllCellKindTest, GivesWhatTheComAddInGives) {
  const KindCase& c = GetParam();
  // The XLL call is given no cells and reads them from the host's sheet, so they must be written
  // before it. The COM call receives the same list directly.
  write_cells(c.cells);
  const Value through_com = com_call(c.function, c.cells, c.arguments);
  const Value through_xll = xll_call(c.function, c.arguments);
  // A mismatch does not end the test, so the check for leftover values below still runs and both
  // faults show in one run.
  EXPECT_TRUE(same_value(through_com, through_xll));
  // Equal results are not enough: a value the host still counts as unfreed after the call fails
  // the case too.
  EXPECT_EQ(host().values_not_freed(), 0u);
}

// The case name is the last part of the test's name, as in
// XllCells/XllCellKindTest.GivesWhatTheComAddInGives/points_reference, so one case can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(XllCells, XllCellKindTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Each grid argument's cells come in one xlCoerce, however many rows.
TEST(XllCoerceTest, OneCoercePerGridArgument) {
  // The flags run to C4 while the call refers only to C1:C2, and the points have six rows, so the
  // selection is shorter than the data it goes with.
  write_cells(with(pentagon(), {{"C1", num(1)}, {"C2", num(1)}, {"C3", num(1)}, {"C4", num(1)}}));
  // Cleared after the cells are written and just before the call, so that the count below belongs
  // to this call alone.
  host().reset_counts();
  // A:B names whole columns, over a million rows, which makes reading row by row show at once in
  // the count. The order is a plain number and needs no coercion.
  const Value result = xll_call(L"Quorvel", {Form::ref("A:B"), Form::ref("C1:C2"), Form::val(num(1))});
  // An array result shows that the call went all the way; one that failed early could have made
  // few callbacks for the wrong reason.
  EXPECT_EQ(result.type, quorvel::xll::xltypeMulti);
  // One for A:B and one for the flags. Reading the flags below C2 in a further coercion would make
  // it three.
  EXPECT_EQ(host().callbacks(quorvel::xll::xlCoerce), 2);
  EXPECT_EQ(host().values_not_freed(), 0u);
}

}  // namespace
}  // namespace quorvel::test::xll
