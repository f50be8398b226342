// The core's answers as Calc takes them: a matrix of rows x 2 doubles, an
// element the answer leaves empty as void (a blank cell), the empty answer
// of the skip mode as one void element (the whole block blank).
#pragma once

#include <optional>

#include "calc/any_cells.h"
#include "worksheet/result_table.h"

namespace quorvel::calc {

AnyRows matrix_of(const std::optional<worksheet::ResultTable>& result);

}  // namespace quorvel::calc
