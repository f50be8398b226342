// Quickhull over a point table.
//
// The line through the leftmost and the rightmost point splits the points
// into an upper and a lower chain; then every hull edge with points outside
// it is split at its farthest point until no edge has any. The points outside
// one edge form a singly linked chain through one link table indexed by row,
// headed by the edge's start vertex and relinked in place at every split.
//
// Every decision below (strict comparisons, which row wins a tie, the order
// in which the two sides of a split are tested, the grouping of the side
// value) fixes which rows come out, so they are kept exactly as they are.
#include "geometry/hull.h"

#include <array>

#include "geometry/error.h"

namespace quorvel {
namespace {

constexpr int32_t chain_end = -1;

// Twice the signed area of the triangle (a, b, k) with the edge differences
// of a -> b given: positive when k lies left of the directed line. The
// point's differences come first, then both products, then their difference.
inline double side(const Point& a, double edge_dx, double edge_dy, const Point& k) {
  const double dy = k.y - a.y;
  const double dx = k.x - a.x;
  const double along = dy * edge_dx;
  const double across = dx * edge_dy;
  return along - across;
}

struct Extremes {
  int32_t low_row;
  int32_t high_row;
  double low;
  double high;
};

// The rows of the least and the greatest coordinate. Row 1 and row m are
// compared first; a later row replaces a provisional extreme only when it is
// strictly beyond it.
template <class Coordinate>
Extremes find_extremes(std::span<const Point> points, Coordinate coordinate) {
  const int32_t m = static_cast<int32_t>(points.size());
  const double first = coordinate(points[0]);
  const double last = coordinate(points[static_cast<size_t>(m) - 1]);
  Extremes e = first > last ? Extremes{m, 1, last, first} : Extremes{1, m, first, last};
  for (int32_t k = 2; k <= m; ++k) {
    const double c = coordinate(points[static_cast<size_t>(k) - 1]);
    if (c < e.low) {
      e.low_row = k;
      e.low = c;
    } else if (c > e.high) {
      e.high_row = k;
      e.high = c;
    }
  }
  return e;
}

class Quickhull {
 public:
  explicit Quickhull(std::span<const Point> points)
      : points_(points), m_(static_cast<int32_t>(points.size())) {}

  std::vector<int32_t> run() {
    const Extremes by_x = find_extremes(points_, [](const Point& p) { return p.x; });
    if (by_x.high == by_x.low) return single_column();
    allocate();
    first_split(by_x);
    edge_loop();
    return std::move(order_);
  }

 private:
  const Point& row(int32_t r) const { return points_[static_cast<size_t>(r) - 1]; }
  int32_t& link(int32_t r) { return links_[static_cast<size_t>(r)]; }

  void allocate() {
    allocating([&] {
      links_.assign(static_cast<size_t>(m_) + 1, 0);
      order_.reserve(static_cast<size_t>(max_hull_vertices) + 1);
    });
  }

  // All points share one x: the lowest and the highest point, or the one
  // point when they coincide.
  std::vector<int32_t> single_column() {
    const Extremes by_y = find_extremes(points_, [](const Point& p) { return p.y; });
    return allocating([&] {
      if (by_y.high == by_y.low) return std::vector<int32_t>{by_y.low_row};
      return std::vector<int32_t>{by_y.low_row, by_y.high_row};
    });
  }

  // Splits every row by the line L -> R into the chain above it (edge 1) and
  // the chain below it (edge 2), both in ascending row order.
  void first_split(const Extremes& by_x) {
    const int32_t left = by_x.low_row;
    const int32_t right = by_x.high_row;
    order_ = {left, right};
    link(left) = chain_end;
    link(right) = chain_end;
    const Point& l = row(left);
    const double edge_dx = by_x.high - by_x.low;
    const double edge_dy = row(right).y - l.y;
    double above_max = 0;
    double below_min = 0;
    farthest_[1] = chain_end;
    farthest_[2] = chain_end;
    int32_t above_tail = left;
    int32_t below_tail = right;
    for (int32_t k = 1; k <= m_; ++k) {
      if (k == left || k == right) continue;
      const double d = side(l, edge_dx, edge_dy, row(k));
      if (d > 0) {
        link(above_tail) = k;
        above_tail = k;
        if (d > above_max) {
          farthest_[1] = k;
          above_max = d;
        }
      } else if (d < 0) {
        link(below_tail) = k;
        below_tail = k;
        if (d < below_min) {
          farthest_[2] = k;
          below_min = d;
        }
      }
    }
    link(above_tail) = chain_end;
    link(below_tail) = chain_end;
  }

  // Splits edges at their farthest points until none has a point outside.
  // Edge j runs from order_[j - 1] to order_[j] (the closing edge back to
  // the first vertex); farthest_[j] is its farthest outside point.
  void edge_loop() {
    int32_t count = 2;
    int32_t j = 1;
    for (;;) {
      if (farthest_[static_cast<size_t>(j)] < 0) {
        if (j == count) return;
        ++j;
        continue;
      }
      // The farthest table holds 128 edges: a 129th vertex does not fit.
      if (count == max_hull_vertices) raise(ErrorKind::SubscriptOutOfRange);
      split_edge(j, count);
      ++count;
    }
  }

  // Inserts the farthest point F of edge j (P -> Q) as vertex j + 1 and
  // shares the chain of P -> Q out between P -> F and F -> Q; the points in
  // the triangle P, F, Q are dropped.
  void split_edge(int32_t j, int32_t count) {
    const int32_t n = j + 1;
    for (int32_t k = count; k >= n; --k) farthest_[static_cast<size_t>(k) + 1] = farthest_[static_cast<size_t>(k)];
    const int32_t start = order_[static_cast<size_t>(j) - 1];
    const int32_t far = farthest_[static_cast<size_t>(j)];
    const int32_t end = n + 1 > count + 1 ? order_[0] : order_[static_cast<size_t>(n) - 1];
    order_.insert(order_.begin() + (n - 1), far);

    const Point& p = row(start);
    const Point& f = row(far);
    const Point& q = row(end);
    const double pf_dx = f.x - p.x;
    const double pf_dy = f.y - p.y;
    const double fq_dx = q.x - f.x;
    const double fq_dy = q.y - f.y;
    double a_max = 0;
    double b_max = 0;
    farthest_[static_cast<size_t>(j)] = chain_end;
    farthest_[static_cast<size_t>(n)] = chain_end;

    const int32_t after_far = link(far);
    int32_t k = link(start);
    link(start) = chain_end;
    link(far) = chain_end;
    int32_t a_tail = start;
    int32_t b_tail = far;
    while (k > 0) {
      if (k == far) {
        k = after_far;
        continue;
      }
      const double a = side(p, pf_dx, pf_dy, row(k));
      if (a > 0) {
        link(a_tail) = k;
        a_tail = k;
        if (a > a_max) {
          farthest_[static_cast<size_t>(j)] = k;
          a_max = a;
        }
      } else {
        const double b = side(f, fq_dx, fq_dy, row(k));
        if (b > 0) {
          link(b_tail) = k;
          b_tail = k;
          if (b > b_max) {
            farthest_[static_cast<size_t>(n)] = k;
            b_max = b;
          }
        }
      }
      k = link(k);
    }
    link(a_tail) = chain_end;
    link(b_tail) = chain_end;
  }

  std::span<const Point> points_;
  int32_t m_;
  std::vector<int32_t> links_;
  std::vector<int32_t> order_;
  std::array<int32_t, max_hull_vertices + 2> farthest_{};
};

}  // namespace

std::vector<int32_t> hull_vertices(std::span<const Point> points) {
  if (points.empty()) raise(ErrorKind::SubscriptOutOfRange);
  // Rows are 32-bit numbers, and the link table needs one entry past them.
  if (points.size() >= static_cast<size_t>(INT32_MAX)) raise(ErrorKind::Overflow);
  // One row is its own hull. Said first because a NaN coordinate defeats the
  // equality tests of the single-column case, and the row would be listed
  // as both the leftmost and the rightmost point.
  if (points.size() == 1) return allocating([] { return std::vector<int32_t>{1}; });
  return Quickhull(points).run();
}

}  // namespace quorvel
