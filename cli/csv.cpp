#include "cli/csv.h"

#include <cstdio>

namespace quorvel::cli {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads one field of `line` from `pos`, leaving `pos` on the comma that ends
// it or at the end of the line.
std::string read_field(std::string_view line, size_t& pos, int line_number, int field_number) {
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  if (pos == line.size() || line[pos] != '"') {
    const size_t comma = line.find(',', pos);
    const size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::string field(trimmed(line.substr(pos, end - pos)));
    pos = end;
    return field;
  }
  std::string field;
  for (++pos;; ++pos) {
    if (pos == line.size())
      throw InputError(line_number, field_number, "the quoted field is not closed on its line");
    if (line[pos] != '"') {
      field += line[pos];
    } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
      field += '"';
      ++pos;
    } else {
      break;
    }
  }
  ++pos;  // past the closing quote
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  if (pos < line.size() && line[pos] != ',')
    throw InputError(line_number, field_number, "text follows the closing quote of the field");
  return field;
}

CsvRecord split_line(std::string_view line, int line_number) {
  CsvRecord record;
  record.line = line_number;
  size_t pos = 0;
  for (;;) {
    const int field_number = static_cast<int>(record.fields.size()) + 1;
    record.fields.push_back(read_field(line, pos, line_number, field_number));
    if (pos == line.size()) return record;
    ++pos;  // past the comma
  }
}

}  // namespace

std::string_view CsvRecord::field(int number) const {
  if (number < 1 || static_cast<size_t>(number) > fields.size()) return {};
  return fields[static_cast<size_t>(number) - 1];
}

std::vector<CsvRecord> split_csv(std::string_view text) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (text.substr(0, byte_order_mark.size()) == byte_order_mark)
    text.remove_prefix(byte_order_mark.size());

  std::vector<CsvRecord> records;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trimmed(line).empty()) continue;
    records.push_back(split_line(line, line_number));
  }
  return records;
}

std::string quoted_for_message(std::string_view field) {
  constexpr size_t longest = 40;
  std::string shown = "\"";
  for (size_t i = 0; i < field.size() && i < longest; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {  // would move the cursor or ring a bell
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (field.size() > longest) shown += "...";
  return shown + "\"";
}

}  // namespace quorvel::cli
