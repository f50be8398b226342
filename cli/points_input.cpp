#include "cli/points_input.h"

#include <fast_float/fast_float.h>

#include "cli/decimal.h"

#include <cmath>
#include <string>
#include <system_error>

namespace quorvel::cli {
namespace {

bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

bool looks_like_a_number(NumberReading::Kind kind) {
  using Kind = NumberReading::Kind;
  return kind == Kind::Number || kind == Kind::NotFinite || kind == Kind::OutOfRange;
}

// The number that starts at `p` with `mark` as its decimal mark, read by
// fast_float, the reader of std::from_chars: the same numbers, the same
// rounding, and a decimal mark of choice.
fast_float::from_chars_result parse_decimal(const char* p, const char* end, char mark, double& value) {
  return fast_float::from_chars_advanced(p, end, value,
                                         fast_float::parse_options{fast_float::chars_format::general, mark});
}

// Whether the digits of a number's text before its exponent are all zeros:
// a zero from other digits is an underflow.
bool only_zero_digits(const char* p, const char* end) {
  for (; p != end && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '1' && *p <= '9') return false;
  return true;
}

// Whether a number's text that reads as no finite double names one ("inf",
// "infinity" or "nan" in any case, after an optional minus sign) rather
// than overflowing: a name starts with a letter, digits do not.
bool names_a_non_finite(const char* p) {
  const char first = static_cast<char>(p[*p == '-'] | 0x20);
  return first == 'i' || first == 'n';
}

bool is_header(const CsvLine& first, const Dialect& dialect) {
  const NumberReading x = read_number(first.field(1), dialect);
  const NumberReading y = read_number(first.field(2), dialect);
  using Kind = NumberReading::Kind;
  if (looks_like_a_number(x.kind) || looks_like_a_number(y.kind)) return false;
  return x.kind == Kind::NotANumber || y.kind == Kind::NotANumber;
}

double number_field(const CsvLine& record, int line, int field, const Dialect& dialect) {
  const std::string_view text = record.field(field);
  const NumberReading reading = read_number(text, dialect);
  using Kind = NumberReading::Kind;
  switch (reading.kind) {
    case Kind::Number:
    case Kind::Empty:
      return reading.value;
    case Kind::NotFinite:
      throw InputError(line, field, quoted_for_message(text) + " is not a finite number");
    case Kind::OutOfRange:
      throw InputError(line, field, quoted_for_message(text) + " is beyond the range of a double");
    case Kind::NotANumber:
      break;
  }
  throw InputError(line, field, quoted_for_message(text) + " is not a number");
}

bool flag_field(const CsvLine& record, int line, int field, const Dialect& dialect) {
  const std::string_view text = record.field(field);
  if (const std::optional<bool> flag = read_flag(text, dialect)) return *flag;
  throw InputError(line, field,
                   quoted_for_message(text) +
                       " is not a selection flag (TRUE, FALSE, a number or empty)");
}

// Room for every row once the first rows tell the bytes per row: growing
// one row at a time would copy the table at each doubling and briefly hold
// it one and a half times. Untouched room costs address space, not memory.
void reserve_rows(PointRows& rows, const LineReader& lines, size_t rows_so_far, bool with_flags) {
  if (lines.size_hint() == 0 || lines.consumed() == 0) return;
  const double per_row = static_cast<double>(lines.consumed()) / static_cast<double>(rows_so_far);
  const auto expected = static_cast<size_t>(static_cast<double>(lines.size_hint()) / per_row * 1.05) + 16;
  rows.points.reserve(expected);
  if (with_flags) rows.left_out.reserve(expected);
}

// A data row in its most common form, "x,y" (or with the flag, "x,y,flag")
// and its line end, read straight from the block without splitting it.
// Returns the row's bytes with the LF, or 0 when the row needs the general
// reading: another form (a quote, a blank, another field, an empty one), a
// number the quick path does not take, a bad value, the block ending first.
// A row it takes reads exactly as the general reading reads it.
size_t quick_row(std::string_view rest, const Dialect& dialect, bool with_flags, Point& point,
                 bool& chosen) {
  const char separator = static_cast<char>(dialect.separator);
  const char* const end = rest.data() + rest.size();
  const char* p = quick_number(rest.data(), end, dialect.decimal_comma, point.x);
  if (!p || p == end || *p != separator) return 0;
  p = quick_number(p + 1, end, dialect.decimal_comma, point.y);
  if (!p || p == end) return 0;
  chosen = true;
  if (with_flags) {
    if (*p != separator) return 0;
    const char* const flag = ++p;
    while (p != end && *p != '\n' && *p != '\r' && *p != separator && *p != '"' && *p != ' ' &&
           *p != '\t')
      ++p;
    if (p == end) return 0;
    if (p - flag == 1 && (*flag == '0' || *flag == '1')) {  // as spreadsheets write flags
      chosen = *flag == '1';
    } else {
      const std::optional<bool> flag_value =
          read_flag(std::string_view(flag, static_cast<size_t>(p - flag)), dialect);
      if (!flag_value) return 0;
      chosen = *flag_value;
    }
  }
  if (*p == '\r') ++p;
  if (p == end || *p != '\n') return 0;
  return static_cast<size_t>(p + 1 - rest.data());
}

}  // namespace

const char* read_decimal(const char* p, const char* end, bool decimal_comma, NumberReading& reading) {
  using Kind = NumberReading::Kind;
  double value = 0.0;
  fast_float::from_chars_result parsed = parse_decimal(p, end, decimal_comma ? ',' : '.', value);
  // With a decimal comma the point is a mark too: a number written with one
  // either stops at it or, as .5 does, is none with the comma alone.
  if (decimal_comma && (parsed.ec != std::errc() || (parsed.ptr != end && *parsed.ptr == '.')))
    parsed = parse_decimal(p, end, '.', value);
  const char* const stop = parsed.ptr;
  if (parsed.ec != std::errc()) {
    reading = {Kind::NotANumber, 0.0};
    return p;
  }
  // fast_float answers infinity or zero where std::from_chars reports a
  // result out of range.
  if (std::isfinite(value)) {
    reading = value != 0.0 || only_zero_digits(p, stop) ? NumberReading{Kind::Number, value}
                                                        : NumberReading{Kind::OutOfRange, 0.0};
  } else {
    reading = {names_a_non_finite(p) ? Kind::NotFinite : Kind::OutOfRange, 0.0};
  }
  return stop;
}

NumberReading read_number(std::string_view field, const Dialect& dialect) {
  using Kind = NumberReading::Kind;
  if (field.empty()) return {Kind::Empty, 0.0};
  // A number takes a minus sign but no plus sign; a cell takes both.
  if (field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return {Kind::NotANumber, 0.0};
  }
  const char* const end = field.data() + field.size();
  NumberReading reading;
  if (read_decimal(field.data(), end, dialect.decimal_comma, reading) != end) return {Kind::NotANumber, 0.0};
  return reading;
}

NumberReading read_number(std::string_view field) { return read_number(field, Dialect{}); }

std::optional<bool> read_flag(std::string_view field, const Dialect& dialect) {
  if (equals_ignoring_case(field, "TRUE")) return true;
  if (equals_ignoring_case(field, "FALSE")) return false;
  const NumberReading number = read_number(field, dialect);
  switch (number.kind) {
    case NumberReading::Kind::Empty: return false;
    case NumberReading::Kind::Number: return number.value != 0.0;
    default: return std::nullopt;
  }
}

PointRows read_point_rows(LineReader& lines, const ReadOptions& options) {
  constexpr size_t rows_before_reserving = 1024;
  PointRows rows;
  CsvLine record;
  std::optional<Dialect> dialect;
  if (options.separator) dialect = Dialect::of(*options.separator);
  const bool with_flags = options.flags == FlagColumn::Third;
  bool first = true;
  size_t count = 0;
  std::string_view line;
  for (;;) {
    if (!first) {
      Point point;
      bool chosen;
      if (const size_t bytes = quick_row(lines.unread(), *dialect, with_flags, point, chosen)) {
        lines.take_line(bytes);
        (chosen ? rows.points : rows.left_out).push_back(point);
        rows.last_line = lines.line_number();
        if (++count == rows_before_reserving) reserve_rows(rows, lines, count, with_flags);
        continue;
      }
    }
    if (!lines.next(line)) break;
    if (is_blank_line(line)) continue;
    if (!dialect) dialect = Dialect::detect(line);
    const int line_number = lines.line_number();
    record.split(line, line_number, *dialect);
    if (first) {
      first = false;
      if (is_header(record, *dialect)) {
        rows.has_header = true;
        continue;
      }
    }
    const Point point{number_field(record, line_number, 1, *dialect),
                      number_field(record, line_number, 2, *dialect)};
    if (!with_flags || flag_field(record, line_number, 3, *dialect)) {
      rows.points.push_back(point);
    } else {
      rows.left_out.push_back(point);
    }
    rows.last_line = line_number;
    if (++count == rows_before_reserving) reserve_rows(rows, lines, count, with_flags);
  }
  return rows;
}

PointRows read_point_rows(std::string_view csv_text, FlagColumn flags,
                          std::optional<Separator> separator) {
  LineReader lines(csv_text);
  return read_point_rows(lines, {flags, separator});
}

}  // namespace quorvel::cli
