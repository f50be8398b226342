// The rows of a result table (the geometry's on doubles, or the worksheet
// core's) as points, for comparing with expected rows; an empty element (a
// single row's curve) reads as 0.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/double_polygon.h"
#include "geometry/point.h"
#include "worksheet/result_table.h"

namespace quorvel::test {

inline std::vector<Point> rows_of(const DoubleTable& table) {
  std::vector<Point> rows;
  for (int32_t r = 1; r <= table.rows(); ++r)
    rows.push_back({table.at(r, 1).value_or(0.0), table.at(r, 2).value_or(0.0)});
  return rows;
}

inline std::vector<Point> rows_of(const worksheet::ResultTable& table) {
  std::vector<Point> rows;
  for (int32_t r = 1; r <= table.rows(); ++r) rows.push_back({table.get(r, 1).value, table.get(r, 2).value});
  return rows;
}

}  // namespace quorvel::test
