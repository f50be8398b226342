// Reading point rows from CSV text: x in the first field, y in the second
// and, for a selection, the row's flag in the third. Further fields are
// ignored, as the worksheet function never reads further columns.
//
// Values are read the way a worksheet cell of the same text is converted:
//   - a number field holds a decimal number (123, -1.5, .5, 2e-3, +4; in a
//     file separated by semicolons also with a decimal comma, 1,5); an
//     empty field is 0, as an empty cell is;
//   - a flag field holds TRUE or FALSE in any case, or a number, which
//     selects the row unless it is 0; an empty field does not select it.
// Everything else is bad input, and so are numbers that are no cell value
// (NaN, infinities, magnitudes beyond a double's range), in every data row,
// selected or not, so that a damaged file never passes for a good one.
//
// The first record is a header, and is skipped, when its x and y fields hold
// text but no number ("x,y", "Name,"); a first line with any number in them
// is data, so that a mistyped first row is reported, not silently dropped.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "cli/line_reader.h"
#include "geometry/point.h"

namespace quorvel::cli {

// The value of a number field, or the reason it has none.
struct NumberReading {
  enum class Kind { Number, Empty, NotFinite, OutOfRange, NotANumber };
  Kind kind;
  double value;  // the number; 0 for an empty field
};
NumberReading read_number(std::string_view field);
// The same with a decimal comma when the dialect has one.
NumberReading read_number(std::string_view field, const Dialect& dialect);

// The number at the start of [p, end), as std::from_chars reads it (a minus
// sign but no plus sign, "inf" and "nan" as not finite) and, with
// `decimal_comma`, with a comma as a decimal mark beside the point: its
// reading into `reading` (never Empty) and where it ends; `p` when no number
// starts there.
const char* read_decimal(const char* p, const char* end, bool decimal_comma, NumberReading& reading);

// The flag of a selection field; nothing when the text is no flag.
std::optional<bool> read_flag(std::string_view field, const Dialect& dialect = {});

// The data rows of a file, the point table read straight from its lines.
struct PointRows {
  std::vector<Point> points;    // the selected rows (every row without flags), in file order
  std::vector<Point> left_out;  // the rows whose flag leaves them out, in file order
  int last_line = 0;            // the line of the last data row
  bool has_header = false;

  bool empty() const { return points.empty() && left_out.empty(); }
};

enum class FlagColumn { Absent, Third };

struct ReadOptions {
  FlagColumn flags = FlagColumn::Absent;
  std::optional<Separator> separator;  // absent: detected from the first line
};

// Throws InputError naming the line and field of the first bad value.
PointRows read_point_rows(LineReader& lines, const ReadOptions& options);
PointRows read_point_rows(std::string_view csv_text, FlagColumn flags,
                          std::optional<Separator> separator = {});

}  // namespace quorvel::cli
