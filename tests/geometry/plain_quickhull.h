// A plain quickhull for tests: 1-based tables as the method is described,
// one branch per decision, no shortcuts. The hull builder must agree with it
// bit for bit. Throws SubscriptOutOfRange where an insertion would need a
// 129th entry of the farthest table.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/error.h"
#include "geometry/point.h"

namespace quorvel::plain {

// Cross product of the edge leaving a with the vector from a to k: positive when k lies left of
// the edge, zero on its line. For one edge its size grows with k's distance from that line, so it
// also ranks the farthest point. Edge (4, 0) from (0, 0) with k = (2, -2) gives -2 * 4 - 2 * 0 =
// -8, to the right.
inline double side_value(const std::vector<double>& x, const std::vector<double>& y, int32_t a,
                         double edge_dx, double edge_dy, int32_t k) {
  const double dy = y[k] - y[a];
  const double dx = x[k] - x[a];
  const double first = dy * edge_dx;
  const double second = dx * edge_dy;
  return first - second;
}

// Splits the points at the line from leftmost to rightmost, then replaces an edge by two through
// its farthest outside point until no edge has points outside. Corners (0, 0), (2, 0), (2, 2), (0,
// 2) give rows 1, 2, then 1, 3, 2, then 1, 4, 3, 2.
inline std::vector<int32_t> plain_quickhull(const std::vector<Point>& points) {
  const int32_t m = static_cast<int32_t>(points.size());
  if (m == 0) fail(Failure::NoPoints);
  // One row is its own hull, also with a NaN coordinate (where the steps
  // below would list it twice).
  if (m == 1) return {1};
  std::vector<double> x(m + 1), y(m + 1);
  for (int32_t r = 1; r <= m; ++r) {
    x[r] = points[r - 1].x;
    y[r] = points[r - 1].y;
  }
  // The points outside an edge form a chain that starts at the edge's first vertex and ends in -1.
  std::vector<int32_t> next_link(m + 2, 0);
  std::vector<int32_t> hull_order(m + 2, 0);
  int32_t edge_farthest[129] = {};  // entries 1 to 128

  // Leftmost and rightmost.
  double min_x, max_x;
  // Rows 1 and m are provisional ends; the strict comparisons below keep the earlier pick on a
  // tie.
  if (x[1] > x[m]) {
    hull_order[1] = m;
    hull_order[2] = 1;
    min_x = x[m];
    max_x = x[1];
  } else {
    hull_order[1] = 1;
    hull_order[2] = m;
    min_x = x[1];
    max_x = x[m];
  }
  for (int32_t k = 2; k <= m; ++k) {
    if (x[k] < min_x) {
      hull_order[1] = k;
      min_x = x[k];
    } else if (x[k] > max_x) {
      hull_order[2] = k;
      max_x = x[k];
    }
  }

  int32_t i;
  if (max_x == min_x) {
    double min_y, max_y;
    if (y[1] > y[m]) {
      hull_order[1] = m;
      hull_order[2] = 1;
      min_y = y[m];
      max_y = y[1];
    } else {
      hull_order[1] = 1;
      hull_order[2] = m;
      min_y = y[1];
      max_y = y[m];
    }
    for (int32_t k = 2; k <= m; ++k) {
      if (y[k] < min_y) {
        hull_order[1] = k;
        min_y = y[k];
      } else if (y[k] > max_y) {
        hull_order[2] = k;
        max_y = y[k];
      }
    }
    // For y = 5, 2, 9, 2 the ends start as rows 4 and 1, row 3 then takes the top, and the result
    // is 4, 3.
    i = max_y == min_y ? 1 : 2;
  } else {
    // First split.
    const int32_t l = hull_order[1];
    const int32_t r = hull_order[2];
    next_link[l] = -1;
    next_link[r] = -1;
    const double edge_dx = max_x - min_x;
    const double edge_dy = y[r] - y[l];
    double d_max = 0, d_min = 0;
    edge_farthest[1] = -1;
    edge_farthest[2] = -1;
    int32_t a_tail = l, b_tail = r;
    for (int32_t k = 1; k <= m; ++k) {
      if (k == l || k == r) continue;
      const double d = side_value(x, y, l, edge_dx, edge_dy, k);
      // A point on the line, or with a NaN value, joins neither chain and is dropped. As the
      // extremes start at 0, the first point of a chain is at once its farthest.
      if (d > 0) {
        next_link[a_tail] = k;
        a_tail = k;
        if (d > d_max) {
          edge_farthest[1] = k;
          d_max = d;
        }
      } else if (d < 0) {
        next_link[b_tail] = k;
        b_tail = k;
        if (d < d_min) {
          edge_farthest[2] = k;
          d_min = d;
        }
      }
    }
    next_link[a_tail] = -1;
    next_link[b_tail] = -1;

    // Edge loop.
    i = 2;
    int32_t j = 1;
    for (;;) {
      // A negative entry means nothing lies outside, so the edge is final. After a split j stays,
      // and the edge from p to f is looked at next.
      if (edge_farthest[j] < 0) {
        if (j == i) break;
        j = j + 1;
        continue;
      }
      const int32_t n = j + 1;
      // Copies from the end down so that no entry is overwritten before it has moved. The check
      // stands before the write to the fixed table; for the last edge this loop does not run and
      // the check on n takes over.
      for (int32_t k = i; k >= n; --k) {
        hull_order[k + 1] = hull_order[k];
        if (k + 1 > 128) fail(Failure::TooManyVertices);
        edge_farthest[k + 1] = edge_farthest[k];
      }
      i = i + 1;
      // The last edge closes the ring: with i = 3 and n = 3 its end is vertex 1.
      const int32_t s = n + 1 > i ? 1 : n + 1;
      const int32_t p = hull_order[j];
      const int32_t f = edge_farthest[j];
      const int32_t q = hull_order[s];
      hull_order[n] = f;
      const double pf_dx = x[f] - x[p];
      const double pf_dy = y[f] - y[p];
      const double fq_dx = x[q] - x[f];
      const double fq_dy = y[q] - y[f];
      double a_max = 0, b_max = 0;
      edge_farthest[j] = -1;
      if (n > 128) fail(Failure::TooManyVertices);
      edge_farthest[n] = -1;
      // Saved before f's link is cleared: f heads the second chain, while the old chain goes on
      // behind it.
      const int32_t after_f = next_link[f];
      int32_t k = next_link[p];
      next_link[p] = -1;
      next_link[f] = -1;
      int32_t a_tail2 = p, b_tail2 = f;
      for (;;) {
        if (k == f) {
          k = after_f;
        } else {
          const double a = side_value(x, y, p, pf_dx, pf_dy, k);
          if (a > 0) {
            next_link[a_tail2] = k;
            a_tail2 = k;
            if (a > a_max) {
              edge_farthest[j] = k;
              a_max = a;
            }
          } else {
            // A point outside neither new edge, such as a copy of f, stays unlinked and is not
            // seen again.
            const double b = side_value(x, y, f, fq_dx, fq_dy, k);
            if (b > 0) {
              next_link[b_tail2] = k;
              b_tail2 = k;
              if (b > b_max) {
                edge_farthest[n] = k;
                b_max = b;
              }
            }
          }
          k = next_link[k];
        }
        if (k <= 0) break;
      }
      next_link[a_tail2] = -1;
      next_link[b_tail2] = -1;
    }
  }
  return std::vector<int32_t>(hull_order.begin() + 1, hull_order.begin() + 1 + i);
}

}  // namespace quorvel::plain
