// A result of the worksheet functions: rows x 2 Quantities (x, y), rows and
// columns counted from 1, every element empty until written. A front-end
// turns it into what its host shows (an xltypeMulti, the tool's CSV rows),
// or gives a result table of its own of the same interface, in which the
// functions build their result directly (the COM add-in's array of VARIANT:
// a result with room for one copy must still come back). An element a
// failed step never wrote stays empty (the curve of a single row keeps such
// elements).
#pragma once

#include "geometry/two_column_table.h"
#include "worksheet/cell.h"

namespace quorvel::worksheet {

static_assert(static_cast<int>(Quantity::Kind::Empty) == 0, "zeroed memory holds empty elements");

using ResultTable = TwoColumnTable<Quantity>;

}  // namespace quorvel::worksheet
