#include "cli/points_input.h"

#include "cli/decimal.h"

#include <charconv>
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

// A field with its decimal comma read as a point; the original text is kept
// for messages.
class DecimalField {
 public:
  DecimalField(std::string_view text, const Dialect& dialect) : text_(text) {
    if (!dialect.decimal_comma || text.find(',') == std::string_view::npos) return;
    copy_.assign(text);
    for (char& c : copy_)
      if (c == ',') c = '.';
    text_ = copy_;
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  std::string copy_;
};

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

NumberReading read_number(std::string_view field) {
  using Kind = NumberReading::Kind;
  if (field.empty()) return {Kind::Empty, 0.0};
  std::string_view digits = field;
  // from_chars takes a minus sign but no plus sign; a cell takes both.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return {Kind::NotANumber, 0.0};
  }
  if (const std::optional<double> quick = quick_decimal(digits)) return {Kind::Number, *quick};
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) return {Kind::NotANumber, 0.0};
  if (error == std::errc::result_out_of_range) return {Kind::OutOfRange, 0.0};
  if (error != std::errc()) return {Kind::NotANumber, 0.0};
  if (!std::isfinite(value)) return {Kind::NotFinite, 0.0};
  return {Kind::Number, value};
}

NumberReading read_number(std::string_view field, const Dialect& dialect) {
  return read_number(DecimalField(field, dialect).text());
}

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
