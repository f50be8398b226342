// A closed polygon scaled by `ratio` about the arithmetic mean of its
// vertices (rows 1..N; the closing row is neither read nor counted).
//
// Written once over the value policy of the blended curve (value_policy.h).
// Each element is (mean x (1 - ratio)) + (coordinate x ratio), in that
// grouping: the mean is not subtracted from the coordinate first.
#pragma once

#include <cstdint>

#include "geometry/checked.h"
#include "geometry/error.h"
#include "geometry/value_policy.h"

namespace quorvel {

template <class Ops, class Grid>
  requires ValuePolicy<Ops, Grid>
typename Ops::Table scaled(const Grid& polygon, double ratio) {
  const int32_t vertices = Ops::vertex_count(polygon);
  typename Ops::Table result = Ops::make_table(checked_add(vertices, 1));
  auto&& coordinates = Ops::reader(polygon, vertices, 2);

  double sum_x = 0;
  double sum_y = 0;
  for (int32_t i = 1; i <= vertices; ++i) {
    sum_x = Ops::to_double(Ops::sum(Ops::from_double(sum_x), Ops::value(coordinates, i, 1)));
    sum_y = Ops::to_double(Ops::sum(Ops::from_double(sum_y), Ops::value(coordinates, i, 2)));
  }
  // A single row leaves 0 / 0: a failed division, never a NaN result.
  if (vertices == 0) fail(Failure::SingleRow);
  const double mean_x = sum_x / static_cast<double>(vertices);
  const double mean_y = sum_y / static_cast<double>(vertices);

  for (int32_t i = 1; i <= vertices; ++i) {
    Ops::set(result, i, 1,
             Ops::sum(Ops::from_double(mean_x * (1.0 - ratio)),
                      Ops::product(Ops::value(coordinates, i, 1), ratio)));
    Ops::set(result, i, 2,
             Ops::sum(Ops::from_double(mean_y * (1.0 - ratio)),
                      Ops::product(Ops::value(coordinates, i, 2), ratio)));
  }
  Ops::copy_element(result, 1, vertices + 1, 1);
  Ops::copy_element(result, 1, vertices + 1, 2);
  return result;
}

}  // namespace quorvel
