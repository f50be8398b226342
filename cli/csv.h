// Splitting CSV lines into fields.
//
// The dialect is what spreadsheets export and what people type:
//   - records are lines (see line_reader.h for line ends and the byte-order
//     mark);
//   - fields are separated by commas, semicolons or tabs (Dialect); spaces,
//     and tabs where they do not separate, around a field are not part of it;
//   - a field may be quoted ("1.5", "a ""word"""), a doubled quote standing
//     for one quote; a quoted field ends on its own line;
//   - a line holding nothing but spaces and tabs is no record at all: blank
//     lines, a missing or extra final newline change nothing.
// Lines and fields are counted from 1, blank lines included, so that an
// error names the line an editor shows.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// Input that cannot be read, located at a line and a field (both from 1;
// field 0 when the problem is the whole input, such as its encoding).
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

enum class Separator : char { Comma = ',', Semicolon = ';', Tab = '\t' };

// How a file's fields are separated and how its numbers write the decimal
// mark: spreadsheets in locales with a decimal comma separate fields with
// semicolons and write 1,5 for 1.5.
struct Dialect {
  Separator separator = Separator::Comma;
  bool decimal_comma = false;

  static Dialect of(Separator separator) {
    return {separator, separator == Separator::Semicolon};
  }
  // The dialect of a file whose first line that is not blank is `line`: a
  // semicolon outside quotes makes it semicolons; otherwise a tab between two
  // fields, with no comma outside quotes, makes it tabs; otherwise commas.
  static Dialect detect(std::string_view line);
};

// The fields of one line, split in place: views into the line, except for
// quoted fields, which are unquoted into storage the splitter keeps. Valid
// until the next split.
class CsvLine {
 public:
  // Throws InputError for a quote that is not closed or text after one.
  void split(std::string_view line, int line_number, const Dialect& dialect);

  int field_count() const { return static_cast<int>(fields_.size()); }
  // Field `number` (from 1); a field the line does not have is empty, as the
  // cells to the right of a spreadsheet row's last value are.
  std::string_view field(int number) const {
    if (number < 1 || number > field_count()) return {};
    return fields_[static_cast<size_t>(number) - 1];
  }

 private:
  void split_quoted(std::string_view line, int line_number, char separator);

  std::vector<std::string_view> fields_;
  std::vector<std::string> unquoted_;
};

// A line holding nothing but spaces and tabs.
bool is_blank_line(std::string_view line);

struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;  // at least one; unquoted and trimmed

  std::string_view field(int number) const;
};

// Every record of `text`, in the given dialect or the detected one.
std::vector<CsvRecord> split_csv(std::string_view text, std::optional<Dialect> dialect = {});

// A field as an error message shows it: quoted, control bytes and invisible
// characters (no-break spaces, byte-order marks) escaped, bytes that are no
// UTF-8 escaped, long text cut short.
std::string quoted_for_message(std::string_view field);

}  // namespace quorvel::cli
