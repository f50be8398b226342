// Writing doubles and result rows as text.
//
// Every double is written as the shortest decimal text that reads back to
// the same double (std::to_chars without a precision: 0.1, 1e-300, 1e+05,
// 0.30000000000000004), so the printed rows carry the exact bits of the
// result. Negative zero is written "-0": it is a different double from 0,
// and dropping its sign would break the round trip.
#pragma once

#include <optional>
#include <string>

#include "worksheet/cell.h"
#include "worksheet/result_table.h"

namespace quorvel::cli {

std::string format_double(double value);

// An empty element (the blended curve of a single row keeps them) is written
// as an empty field, as an empty cell is exported.
std::string format_element(const worksheet::Quantity& element);

// One "x,y" line per row, the closing row included.
std::string format_rows(const worksheet::ResultTable& table);

}  // namespace quorvel::cli
