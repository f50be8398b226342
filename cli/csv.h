// Splitting CSV text into records of fields.
//
// The dialect is what spreadsheets export and what people type:
//   - records are lines ending in LF; a CR before the LF (CRLF files) and a
//     UTF-8 byte-order mark at the very start are dropped;
//   - fields are separated by commas; spaces and tabs around a field are not
//     part of it;
//   - a field may be quoted ("1.5", "a ""word"""), a doubled quote standing
//     for one quote; a quoted field ends on its own line;
//   - a line holding nothing but spaces and tabs is no record at all: blank
//     lines, a missing or extra final newline change nothing.
// Lines and fields are counted from 1, blank lines included, so that an
// error names the line an editor shows.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// Input that cannot be read, located at a line and a field (both from 1).
class InputError : public std::runtime_error {
 public:
  InputError(int line, int field, const std::string& problem)
      : std::runtime_error(problem), line_(line), field_(field) {}
  int line() const { return line_; }
  int field() const { return field_; }

 private:
  int line_;
  int field_;
};

struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;  // at least one; unquoted and trimmed

  // Field `number` (from 1); a field the line does not have is empty, as the
  // cells to the right of a spreadsheet row's last value are.
  std::string_view field(int number) const;
};

std::vector<CsvRecord> split_csv(std::string_view text);

// A field as an error message shows it: quoted, control bytes escaped, long
// text cut short.
std::string quoted_for_message(std::string_view field);

}  // namespace quorvel::cli
