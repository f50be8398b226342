#pragma once

namespace quorvel {

// One row of a point table: x in the first column, y in the second.
struct Point {
  double x;
  double y;
};

}  // namespace quorvel
