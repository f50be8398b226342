/*
 * Feeds text to the point reader from the smallest piece upwards: single number fields, single
 * flags, then whole texts. A whole text yields selected points, left-out points, a header mark and
 * the last line number, or throws an InputError that carries line and field. The tables cover
 * header detection, spreadsheet dialects, damaged rows and encodings. The last comparison writes
 * the same rows in two styles and demands identical bits from both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cli/points_input.h"
#include "tests/common/same_bits.h"

namespace quorvel::cli {
namespace {

using test::same_bits;

// The value is compared only where the kind is Number; the 0 in the other cases is a filler.
struct NumberCase {
  const char* text;
  NumberReading::Kind kind;
  double value;
};

// The quotes keep the empty text visible in a failure message.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ReadNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, ReadsWhatACellWouldHold) {
  const NumberReading reading = read_number(GetParam().text);
  EXPECT_EQ(reading.kind, GetParam().kind);
  if (reading.kind == NumberReading::Kind::Number) {
    // Bits are compared because "-0" must give -0.0, which == would accept as plain 0.
    EXPECT_TRUE(same_bits(reading.value, GetParam().value)) << reading.value;
  }
}

using Kind = NumberReading::Kind;
// Underflow is refused like overflow: 1e-400 is out of range, while 4.9e-324, the smallest
// subnormal, still counts as a number. One leading plus is allowed, a second sign is not. 0x10 is
// listed because strtod would read it as 16. Without further arguments the decimal mark is the
// point, so 1,5 fails.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadNumber,
    testing::Values(NumberCase{"", Kind::Empty, 0}, NumberCase{"12", Kind::Number, 12},
                    NumberCase{"-1.5", Kind::Number, -1.5}, NumberCase{"+4", Kind::Number, 4},
                    NumberCase{".5", Kind::Number, 0.5}, NumberCase{"5.", Kind::Number, 5},
                    NumberCase{"2e-3", Kind::Number, 2e-3}, NumberCase{"-0", Kind::Number, -0.0},
                    NumberCase{"0.1", Kind::Number, 0.1},
                    // the nearest double, correctly rounded, subnormals included
                    NumberCase{"0.30000000000000004", Kind::Number, 0.30000000000000004},
                    NumberCase{"4.9e-324", Kind::Number, 4.9e-324},
                    NumberCase{"nan", Kind::NotFinite, 0}, NumberCase{"-inf", Kind::NotFinite, 0},
                    NumberCase{"Infinity", Kind::NotFinite, 0},
                    NumberCase{"1e400", Kind::OutOfRange, 0}, NumberCase{"1e-400", Kind::OutOfRange, 0},
                    NumberCase{"x", Kind::NotANumber, 0}, NumberCase{"1e", Kind::NotANumber, 0},
                    NumberCase{"0x10", Kind::NotANumber, 0}, NumberCase{"1,5", Kind::NotANumber, 0},
                    NumberCase{"+-1", Kind::NotANumber, 0}, NumberCase{"++1", Kind::NotANumber, 0},
                    NumberCase{"+", Kind::NotANumber, 0}, NumberCase{"1 2", Kind::NotANumber, 0}));

// An empty optional stands for text that is no flag at all, which differs from false.
struct FlagCase {
  const char* text;
  std::optional<bool> flag;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ReadFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(ReadFlag, ConvertsAsTheBooleanConversionDoes) {
  EXPECT_EQ(read_flag(GetParam().text), GetParam().flag);
}

// A number is true unless it is exactly zero, so 1e-300 is true and -0 is false. An empty field is
// false, not an error. The words match in any case but only as a whole: T and TRUEx are refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadFlag,
    testing::Values(FlagCase{"1", true}, FlagCase{"0", false}, FlagCase{"TRUE", true},
                    FlagCase{"true", true}, FlagCase{"tRuE", true}, FlagCase{"FALSE", false},
                    FlagCase{"False", false}, FlagCase{"", false}, FlagCase{"-3", true},
                    FlagCase{"0.0", false}, FlagCase{"-0", false}, FlagCase{"2.5", true},
                    FlagCase{"1e-300", true}, FlagCase{"yes", std::nullopt},
                    FlagCase{"T", std::nullopt}, FlagCase{"TRUEx", std::nullopt},
                    FlagCase{"nan", std::nullopt}, FlagCase{"inf", std::nullopt},
                    FlagCase{"#N/A", std::nullopt}));

// For tests that look only at the selected points; the header mark, the left-out points and the
// line count are dropped.
std::vector<Point> points_of(const std::string& text, FlagColumn flags = FlagColumn::Absent) {
  return read_point_rows(text, flags).points;
}

// The point count excludes the header, so a header wrongly read as data, or data wrongly skipped,
// shows in the count as well.
struct HeaderCase {
  const char* name;
  std::string text;
  bool header;
  size_t points;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HeaderDetection : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDetection, SkipsAFirstLineWithTextAndNoNumber) {
  const PointRows rows = read_point_rows(GetParam().text, FlagColumn::Absent);
  EXPECT_EQ(rows.has_header, GetParam().header);
  EXPECT_EQ(rows.points.size(), GetParam().points);
}

// Only the first two fields decide: the 1 in "x,y,1" does not turn that line into data. A line of
// nothing but empty fields has no text, so "," is the point (0, 0) and the count is 2. Blank lines
// before the header are passed over.
INSTANTIATE_TEST_SUITE_P(
    FirstLine, HeaderDetection,
    testing::Values(HeaderCase{"names", "x,y\n1,2\n", true, 1},
                    HeaderCase{"quoted_names", "\"x\",\"y\"\n1,2\n", true, 1},
                    HeaderCase{"one_name", "Name,\n1,2\n", true, 1},
                    HeaderCase{"numbers", "1,2\n3,4\n", false, 2},
                    HeaderCase{"empty_fields_are_data", ",\n1,2\n", false, 2},
                    HeaderCase{"after_blank_lines", "\n\nx,y\n1,2\n", true, 1},
                    HeaderCase{"header_alone", "x,y\n", true, 0},
                    HeaderCase{"third_field_does_not_count", "x,y,1\n1,2\n", true, 1}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// The three rows lack x, lack y after a comma, and lack even the comma; they give (0, 5), (3, 0)
// and (7, 0).
TEST(ReadPointRows, EmptyAndMissingFieldsCountAsZero) {
  const std::vector<Point> points = points_of("x,y\n,5\n3,\n7\n");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].y, 5);
  EXPECT_EQ(points[1].y, 0);
  EXPECT_EQ(points[2].x, 7);
  EXPECT_EQ(points[2].y, 0);
}

TEST(ReadPointRows, IgnoresFurtherColumnsAndKeepsLineNumbers) {
  const PointRows rows = read_point_rows("x,y,label\n1,2,a\n\n3,4,b,c\n", FlagColumn::Absent);
  ASSERT_EQ(rows.points.size(), 2u);
  EXPECT_EQ(rows.points[1].x, 3);
  EXPECT_EQ(rows.last_line, 4);
  EXPECT_TRUE(rows.left_out.empty());
}

TEST(ReadPointRows, SelectsRowsByTheirFlag) {
  const PointRows rows =
      read_point_rows("x,y,on\n1,1,TRUE\n2,2,FALSE\n3,3,1\n4,4,0\n5,5,\n6,6\n7,7,-2\n",
                      FlagColumn::Third);
  // Each row's x is its own number in the text, so the list of x values names the rows and also
  // shows that their order is kept.
  const auto xs = [](const std::vector<Point>& points) {
    std::vector<double> x;
    for (const Point& p : points) x.push_back(p.x);
    return x;
  };
  EXPECT_EQ(xs(rows.points), (std::vector<double>{1, 3, 7}));
  // Row 5 has an empty flag and row 6 has none; both count as false and are left out instead of
  // raising an error.
  EXPECT_EQ(xs(rows.left_out), (std::vector<double>{2, 4, 5, 6}));
}

// Lines and fields count from 1; field 0 means that the trouble concerns the text as a whole. The
// problem is only a part of the message, so the wording around it may change.
struct BadInputCase {
  const char* name;
  std::string text;
  FlagColumn flags;
  int line, field;
  const char* problem;
};

void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.name; }

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, NamesLineAndField) {
  try {
    read_point_rows(GetParam().text, GetParam().flags);
    // Reached only if nothing was thrown; without it, bad input that is read silently would pass.
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), GetParam().line);
    EXPECT_EQ(e.field(), GetParam().field);
    EXPECT_NE(std::string(e.what()).find(GetParam().problem), std::string::npos) << e.what();
  }
}

constexpr FlagColumn no_flags = FlagColumn::Absent;
constexpr FlagColumn flags = FlagColumn::Third;
INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    testing::Values(
        BadInputCase{"text_in_y", "x,y\n1,2\n3,abc\n", no_flags, 3, 2, "\"abc\" is not a number"},
        BadInputCase{"first_line_with_a_number_is_data", "1,abc\n", no_flags, 1, 2, "not a number"},
        BadInputCase{"nan", "1,2\n\nnan,1\n", no_flags, 3, 1, "not a finite number"},
        BadInputCase{"infinity", "1,-inf\n", no_flags, 1, 2, "not a finite number"},
        BadInputCase{"beyond_a_double", "1e999,1\n", no_flags, 1, 1, "beyond the range"},
        BadInputCase{"bad_flag", "x,y,f\n1,2,1\n3,4,maybe\n", flags, 3, 3, "not a selection flag"},
        BadInputCase{"nan_flag", "1,2,nan\n", flags, 1, 3, "not a selection flag"},
        // a damaged row is bad input even where its flag leaves it out
        BadInputCase{"unselected_row_is_checked_too", "1,2,1\nx,4,0\n", flags, 2, 1,
                     "not a number"}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

// The spreadsheet dialects: each text holds the points (1.5, 2.5), (-0.25, 3)
// and (4, 0), and must give exactly those.
struct DialectCase {
  const char* name;
  std::string text;
  // Left empty, the reader has to find the separator itself; a value overrides what the text
  // suggests.
  std::optional<Separator> forced;
};

void PrintTo(const DialectCase& c, std::ostream* out) { *out << c.name; }

class Dialects : public testing::TestWithParam<DialectCase> {};

TEST_P(Dialects, GiveTheSamePoints) {
  const PointRows rows = read_point_rows(GetParam().text, FlagColumn::Absent, GetParam().forced);
  const std::vector<Point> expected{{1.5, 2.5}, {-0.25, 3}, {4, 0}};
  // A wrong count must end the test here, since the loop indexes both lists by the expected size.
  ASSERT_EQ(rows.points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(same_bits(rows.points[i].x, expected[i].x)) << i << ": " << rows.points[i].x;
    EXPECT_TRUE(same_bits(rows.points[i].y, expected[i].y)) << i << ": " << rows.points[i].y;
  }
}

// The variations go beyond the separator: a last line without a newline, trailing empty fields,
// spaces around fields, quotes around numbers, and a byte-order mark with CRLF line ends. A
// semicolon inside quotes must not sway the choice of separator, or the comma file would be split
// wrongly. The points include a negative fraction and whole numbers, so sign and decimal mark are
// both tried.
INSTANTIATE_TEST_SUITE_P(
    Spreadsheets, Dialects,
    testing::Values(
        DialectCase{"comma", "x,y\n1.5,2.5\n-0.25,3\n4,0\n", {}},
        DialectCase{"comma_without_header", "1.5,2.5\n-0.25,3\n4,0", {}},
        DialectCase{"semicolon_decimal_comma", "x;y\n1,5;2,5\n-0,25;3\n4;0\n", {}},
        DialectCase{"semicolon_decimal_point", "1.5;2.5\n-0.25;3\n4;0\n", {}},
        DialectCase{"semicolon_first_line_is_data", "1,5;2,5\n-0,25;3\n4;0;;\n", {}},
        DialectCase{"semicolon_quoted", "\"x\";\"y\"\n\"1,5\";\"2,5\"\n\"-0,25\";3\n4;\"0\"\n", {}},
        DialectCase{"tab", "x\ty\n1.5\t2.5\n-0.25\t3\n4\t0\n", {}},
        DialectCase{"tab_with_spaces", " x \t y \n 1.5 \t2.5\n-0.25\t 3 \n4\t0\t\n", {}},
        DialectCase{"quoted", "\"x\",\"y\"\n\"1.5\",\"2.5\"\n\"-0.25\",\"3\"\n4,\"0\"\n", {}},
        DialectCase{"byte_order_mark_and_crlf", "\xEF\xBB\xBFx;y\r\n1,5;2,5\r\n-0,25;3\r\n\r\n4;0\r\n", {}},
        DialectCase{"semicolon_inside_quotes_is_no_separator", "\"x;a\",y\n1.5,2.5\n-0.25,3\n4,0\n", {}},
        DialectCase{"forced_tab_over_a_comma_header", "x\ty,z\n1.5\t2.5\n-0.25\t3\n4\t0\n", Separator::Tab},
        DialectCase{"forced_semicolon", "1,5;2,5\n-0,25;3\n4;0\n", Separator::Semicolon}),
    [](const testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

TEST(Dialects, DecimalCommasOnlyWithSemicolons) {
  // Separated by commas, 1,5 is two fields; a decimal comma in a tab file is no number.
  EXPECT_EQ(read_point_rows("1,5\n", FlagColumn::Absent).points.size(), 1u);
  // The 2 matters: with no number in either field this only line would be skipped as a header and
  // nothing would be thrown.
  EXPECT_THROW(read_point_rows("1,5\t2\n", FlagColumn::Absent, Separator::Tab), InputError);
  // A flag with a decimal comma in a semicolon file.
  const PointRows rows = read_point_rows("1;2;0,5\n3;4;0,0\n", FlagColumn::Third);
  // 0,5 is not zero and selects its row; 0,0 is zero and leaves the other out. Had the comma ended
  // the number, both flags would read as 0.
  EXPECT_EQ(rows.points.size(), 1u);
  EXPECT_EQ(rows.left_out.size(), 1u);
}

// The same rows in the form the quick path takes and in forms it leaves to
// the general reading give the same bits.
TEST(ReadPointRows, QuickAndGeneralReadingsAgree) {
  std::string quick = "x,y,f\n", general = "x,y,f\n";
  for (int i = 0; i < 500; ++i) {
    // For i = 200 the product is 1583800, the remainder 583797, and x becomes 200.583797. The
    // digits vary in length and y adds exponents from 0 to -29. Row 0 has y = -0e-0, a negative
    // zero that both readings must keep.
    const std::string x = std::to_string(i) + "." + std::to_string(i * 7919 % 1000003);
    const std::string y = "-" + std::to_string(i * 31 % 97) + "e-" + std::to_string(i % 30);
    const std::string flag = i % 3 ? "1" : "0";
    quick += x + "," + y + "," + flag + "\n";
    // Spaces, quotes, flag words and CRLF change the form of the row but not its values.
    general += " " + x + " ,\"" + y + "\", " + (i % 3 ? "TRUE" : "false") + "\r\n";
  }
  const PointRows a = read_point_rows(quick, FlagColumn::Third);
  const PointRows b = read_point_rows(general, FlagColumn::Third);
  // Both sizes are settled before the loop indexes b with a's range. Every third row has flag 0,
  // so 333 rows are compared and 167 left out.
  ASSERT_EQ(a.points.size(), b.points.size());
  ASSERT_EQ(a.left_out.size(), b.left_out.size());
  for (size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_TRUE(same_bits(a.points[i].x, b.points[i].x)) << i;
    EXPECT_TRUE(same_bits(a.points[i].y, b.points[i].y)) << i;
  }
  // CRLF has to count as one line end, or the second text would appear to have more lines.
  EXPECT_EQ(a.last_line, b.last_line);
}

// The UTF-16 texts hold zero bytes, so their length is given; a plain literal would end at the
// first one. Some literals are split after a hex escape because a following digit such as 5 would
// be read as part of it. Unprintable characters must appear escaped in the message, where a
// no-break space would otherwise look like an ordinary one.
INSTANTIATE_TEST_SUITE_P(
    Encodings, BadInput,
    testing::Values(
        BadInputCase{"utf16_little_endian", std::string("\xFF\xFEx\0,\0y\0", 8), no_flags, 1, 0,
                     "UTF-16 text (byte-order mark FF FE)"},
        BadInputCase{"utf16_big_endian", std::string("\xFE\xFF\0x", 4), no_flags, 1, 0,
                     "UTF-16 text (byte-order mark FE FF)"},
        BadInputCase{"no_break_space_escaped", "1\xC2\xA0" "5,2\n", no_flags, 1, 1,
                     "\"1\\u00A05\" is not a number"},
        BadInputCase{"byte_order_mark_inside_escaped", "1,2\n\xEF\xBB\xBF" "3,4\n", no_flags, 2, 1,
                     "\"\\uFEFF3\" is not a number"},
        BadInputCase{"bytes_that_are_no_utf8_escaped", "1,\xFF\n", no_flags, 1, 2, "\"\\xFF\" is not a number"},
        BadInputCase{"thousands_and_decimal_marks", "1.000,5;2\n", no_flags, 1, 1, "\"1.000,5\" is not a number"}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::cli
