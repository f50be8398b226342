// The blended curve of a closed polygon: each edge gets `order` further
// points on the cubic Lagrange interpolant of four consecutive vertices.
//
// The algorithm is written once, over a value policy (value_policy.h), so
// that every caller runs it on values of its own, with the same operations
// in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "geometry/checked.h"
#include "geometry/error.h"
#include "geometry/value_policy.h"

namespace quorvel {

// Four weights per step t = 1..q, stored at [(t - 1) * 4 + (node - 1)]: the
// cubic Lagrange basis for the nodes -1, 0, 1, 2 at x = t / q. Each weight has
// its own formula at every step; none is derived from another by symmetry, so
// mirror-image samples may differ in the last bit, and must.
class BlendingWeights {
 public:
  // Allocates the table; q < 1 fails with a subscript error, an impossible
  // size with an out-of-memory error.
  explicit BlendingWeights(int32_t q);
  void fill();
  double at(int32_t node, int32_t step) const {
    return table_[static_cast<size_t>(step - 1) * 4 + static_cast<size_t>(node - 1)];
  }

 private:
  int32_t q_;
  // Left uninitialised until fill(): a large order must fail at the result's
  // allocation without first touching gigabytes of weights.
  std::unique_ptr<double[]> table_;
};

// Adds 1 to `order` (the caller sees the increment, also when a later step
// fails) and returns the closed curve of N x q + 1 rows, q being the new order.
template <class Ops, class Grid>
  requires ValuePolicy<Ops, Grid>
typename Ops::Table blended(const Grid& polygon, int32_t& order) {
  const int32_t q = checked_add(order, 1);
  order = q;
  const int32_t vertices = Ops::vertex_count(polygon);
  const int32_t row_total = checked_mul(vertices, q);
  // A result sure to fail for its size fails before the weights (4 x q
  // doubles, gigabytes for a large order) are asked for in vain; either
  // fails with the out-of-memory error.
  if (q >= 1 && row_total >= 0 && row_total < INT32_MAX && Ops::table_too_large(row_total + 1))
    fail(Failure::MemoryExhausted);
  BlendingWeights weights(q);
  typename Ops::Table result = Ops::make_table(checked_add(row_total, 1));
  weights.fill();
  auto&& coordinates = Ops::reader(polygon, vertices, 2);

  int32_t k = 1;
  for (int32_t segment = 1; segment <= vertices; ++segment) {
    for (int32_t step = 1; step <= q; ++step) {
      // Each element is summed in node order onto the empty value a fresh
      // element holds, and stored once complete: the same operations as
      // adding onto the element itself, without reading it back each time.
      typename Ops::Value x{};
      typename Ops::Value y{};
      int32_t v = segment;
      for (int32_t node = 1; node <= 4; ++node) {
        const double w = weights.at(node, step);
        x = Ops::sum(x, Ops::product(Ops::value(coordinates, v, 1), w));
        y = Ops::sum(y, Ops::product(Ops::value(coordinates, v, 2), w));
        v = v == vertices ? 1 : v + 1;
      }
      Ops::set(result, k, 1, std::move(x));
      Ops::set(result, k, 2, std::move(y));
      ++k;
    }
  }
  Ops::copy_element(result, 1, k, 1);
  Ops::copy_element(result, 1, k, 2);
  return result;
}

}  // namespace quorvel
