// The blended curve of a closed polygon: each edge gets `order` further
// points on the cubic Lagrange interpolant of four consecutive vertices.
//
// The algorithm is written once, over an `Ops` policy that says how a cell is
// read and what arithmetic a cell value takes part in, so that the worksheet
// layer runs it on VARIANT cells with VARIANT arithmetic and the command-line
// tool on doubles, with the same operations in the same order. A policy has:
//
//   Ops::Value, Ops::Table                        a cell value; a rows x 2 result
//   Ops::Value{}                                  the empty value of a fresh
//                                                 element, which sum counts as 0
//   int32_t Ops::vertex_count(const Grid&)        the row count less one
//   Value   Ops::cell(const Grid&, int32_t r, int32_t c)   rows, columns from 1
//   Table   Ops::make_table(int32_t rows)         rows x 2, every element empty;
//                                                 rows < 1 fails (subscript)
//   Value   Ops::product(const Value& cell, double factor)
//   Value   Ops::sum(const Value& a, const Value& b)
//   Value   Ops::from_double(double), double Ops::to_double(const Value&)
//   void    Ops::set(Table&, r, c, Value)
//   void    Ops::copy_row(Table&, int32_t from, int32_t to)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "geometry/checked.h"
#include "geometry/error.h"

namespace quorvel {

// Four weights per step t = 1..q, stored at [(t - 1) * 4 + (node - 1)]: the
// cubic Lagrange basis for the nodes -1, 0, 1, 2 at x = t / q. Each weight has
// its own formula at every step; none is derived from another by symmetry, so
// mirror-image samples may differ in the last bit, as the host's do.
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
typename Ops::Table blended(const Grid& polygon, int32_t& order) {
  const int32_t q = checked_add(order, 1);
  order = q;
  const int32_t vertices = Ops::vertex_count(polygon);
  const int32_t row_total = checked_mul(vertices, q);
  BlendingWeights weights(q);
  typename Ops::Table result = Ops::make_table(checked_add(row_total, 1));
  weights.fill();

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
        x = Ops::sum(x, Ops::product(Ops::cell(polygon, v, 1), w));
        y = Ops::sum(y, Ops::product(Ops::cell(polygon, v, 2), w));
        v = v == vertices ? 1 : v + 1;
      }
      Ops::set(result, k, 1, std::move(x));
      Ops::set(result, k, 2, std::move(y));
      ++k;
    }
  }
  Ops::copy_row(result, 1, k);
  return result;
}

}  // namespace quorvel
