#include "cli/points_input.h"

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

bool is_header(const CsvRecord& first) {
  const NumberReading x = read_number(first.field(1));
  const NumberReading y = read_number(first.field(2));
  using Kind = NumberReading::Kind;
  if (looks_like_a_number(x.kind) || looks_like_a_number(y.kind)) return false;
  return x.kind == Kind::NotANumber || y.kind == Kind::NotANumber;
}

double number_field(const CsvRecord& record, int field) {
  const std::string_view text = record.field(field);
  const NumberReading reading = read_number(text);
  using Kind = NumberReading::Kind;
  switch (reading.kind) {
    case Kind::Number:
    case Kind::Empty:
      return reading.value;
    case Kind::NotFinite:
      throw InputError(record.line, field,
                       quoted_for_message(text) + " is not a finite number");
    case Kind::OutOfRange:
      throw InputError(record.line, field,
                       quoted_for_message(text) + " is beyond the range of a double");
    case Kind::NotANumber:
      break;
  }
  throw InputError(record.line, field, quoted_for_message(text) + " is not a number");
}

bool flag_field(const CsvRecord& record, int field) {
  const std::string_view text = record.field(field);
  if (const std::optional<bool> flag = read_flag(text)) return *flag;
  throw InputError(record.line, field,
                   quoted_for_message(text) +
                       " is not a selection flag (TRUE, FALSE, a number or empty)");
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
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) return {Kind::NotANumber, 0.0};
  if (error == std::errc::result_out_of_range) return {Kind::OutOfRange, 0.0};
  if (error != std::errc()) return {Kind::NotANumber, 0.0};
  if (!std::isfinite(value)) return {Kind::NotFinite, 0.0};
  return {Kind::Number, value};
}

std::optional<bool> read_flag(std::string_view field) {
  if (equals_ignoring_case(field, "TRUE")) return true;
  if (equals_ignoring_case(field, "FALSE")) return false;
  const NumberReading number = read_number(field);
  switch (number.kind) {
    case NumberReading::Kind::Empty: return false;
    case NumberReading::Kind::Number: return number.value != 0.0;
    default: return std::nullopt;
  }
}

std::vector<Point> PointRows::selected_points() const {
  std::vector<Point> chosen;
  for (size_t i = 0; i < points.size(); ++i)
    if (selected[i]) chosen.push_back(points[i]);
  return chosen;
}

PointRows read_point_rows(std::string_view csv_text, FlagColumn flags) {
  const std::vector<CsvRecord> records = split_csv(csv_text);
  PointRows rows;
  size_t first_data = 0;
  if (!records.empty() && is_header(records.front())) {
    rows.has_header = true;
    first_data = 1;
  }
  for (size_t i = first_data; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    const double x = number_field(record, 1);
    const double y = number_field(record, 2);
    const bool chosen = flags == FlagColumn::Absent || flag_field(record, 3);
    rows.points.push_back({x, y});
    rows.selected.push_back(chosen);
    rows.lines.push_back(record.line);
  }
  return rows;
}

}  // namespace quorvel::cli
