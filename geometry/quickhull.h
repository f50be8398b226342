// The quickhull over a point table, shared by hull_vertices() (hull.cpp)
// and hull_vertices_beside() (hull_beside.cpp); not for other callers.
//
// Quickhull.
//
// The line through the leftmost and the rightmost point splits the points
// into an upper and a lower chain; then every hull edge with points outside
// it is split at its farthest point until no edge has any. The points outside
// one edge form its chain, in ascending row order.
//
// Every decision below (strict comparisons, which row wins a tie, the order
// in which the two sides of a split are tested, the grouping of the side
// value) fixes which rows come out, so they are kept exactly as they are.
//
// Speed. A chain is a run of row numbers in one of two tables that take
// turns: a split reads its chain from one and writes the two new chains into
// the same range of the other, A forwards from the range's start and B
// backwards from its end, so B lies backwards and is walked backwards in
// its turn; every walk thus still goes in ascending row order. A walk chases
// no links, so its loads do not wait for one another, and it prefetches the
// points a fixed distance ahead along its chain. Points are taken two at a
// time, one per lane of an SSE2 pair, against both edges of a split; where a
// point goes is decided without branches (a point falls to either side about
// as often as not, so a branch would fail half the time): both cursors' slots
// are written and the side values move the cursors; the farthest points are
// kept with maximum and mask instructions. The first two chains hold nearly
// every row, and their splits are walked together, so that they read each
// line of the point table once, not twice.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#if !defined(__SSE2__)
#error "the hull builder needs SSE2, as every build of the project uses it"
#endif
#include <emmintrin.h>

#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/kept_memory.h"
#include "geometry/point.h"

namespace quorvel::quickhull {

// No row: the farthest point of an empty chain.
constexpr int32_t no_row = -1;

struct Extremes {
  int32_t low_row;
  int32_t high_row;
  double low;
  double high;
};

// The rows of the least and the greatest coordinate. Row 1 and row m are
// compared first; a later row replaces a provisional extreme only when it is
// strictly beyond it. (The two tests can never both pass, as the least
// never exceeds the greatest, so they need not be chained.)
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
    }
    if (c > e.high) {
      e.high_row = k;
      e.high = c;
    }
  }
  return e;
}

// The farthest point of one new chain, with the walk's points taken two at
// a time, one per lane: each lane keeps its greatest value and its row, and
// a strictly greater value replaces the kept one, so of equal values the
// first in the lane stays; then of the two lanes the greater value wins, and
// of equal ones the lower row, the first in chain order (every chain is
// walked in ascending row order). A value of +0 (or NaN) never replaces, so
// a point outside the chain changes nothing.
class Farthest {
 public:
  void add(__m128i rows, __m128d values) {
    const __m128i farther = _mm_castpd_si128(_mm_cmpgt_pd(values, best_));
    best_ = _mm_max_pd(values, best_);  // per lane: values > best_ ? values : best_
    best_rows_ = _mm_or_si128(_mm_and_si128(farther, rows), _mm_andnot_si128(farther, best_rows_));
  }

  // The farthest point's side value, 0 for an empty chain.
  double value() const { return _mm_cvtsd_f64(_mm_max_sd(best_, _mm_unpackhi_pd(best_, best_))); }

  // The farthest row, or -1 for an empty chain.
  int32_t row() const {
    const double first = _mm_cvtsd_f64(best_);
    const double second = _mm_cvtsd_f64(_mm_unpackhi_pd(best_, best_));
    const int32_t first_row = _mm_cvtsi128_si32(best_rows_);
    const int32_t second_row = _mm_cvtsi128_si32(_mm_unpackhi_epi64(best_rows_, best_rows_));
    if (first != second) return first > second ? first_row : second_row;
    return first_row < second_row ? first_row : second_row;
  }

 private:
  __m128d best_ = _mm_setzero_pd();
  __m128i best_rows_ = _mm_set1_epi64x(no_row);
};

// The two side values of two points against the edges of a split, one
// point per lane: `a` for the first edge, `b` for the second.
struct PairSides {
  __m128d a;
  __m128d b;
};

// The x and the y of two points, one point per lane.
struct PointPair {
  __m128d x;
  __m128d y;

  PointPair(const Point& first, const Point& second) {
    const __m128d p = _mm_loadu_pd(&first.x);
    const __m128d q = _mm_loadu_pd(&second.x);
    x = _mm_unpacklo_pd(p, q);
    y = _mm_unpackhi_pd(p, q);
  }
};

// One directed edge a -> b, for the side values of two points at once: the
// operations of side_value() (side.h), lane by lane. The edge differences
// are given or taken once.
class Edge {
 public:
  Edge(double ax, double ay, double edge_dx, double edge_dy)
      : ax_(_mm_set1_pd(ax)), ay_(_mm_set1_pd(ay)), edge_dx_(_mm_set1_pd(edge_dx)), edge_dy_(_mm_set1_pd(edge_dy)) {}
  Edge(const Point& a, const Point& b) : Edge(a.x, a.y, b.x - a.x, b.y - a.y) {}

  __m128d sides(const PointPair& k) const {
    const __m128d dy = _mm_sub_pd(k.y, ay_);
    const __m128d dx = _mm_sub_pd(k.x, ax_);
    return _mm_sub_pd(_mm_mul_pd(dy, edge_dx_), _mm_mul_pd(dx, edge_dy_));
  }

 private:
  __m128d ax_, ay_, edge_dx_, edge_dy_;
};

// The two new edges of a split of P -> Q at F: P -> F (chain A) and F -> Q
// (chain B).
class SplitEdges {
 public:
  SplitEdges(const Point& p, const Point& f, const Point& q) : to_far_(p, f), from_far_(f, q) {}

  // A point outside both edges counts as outside the first: b is replaced
  // by +0, outside nothing, where a is positive.
  PairSides sides(const PointPair& k) const {
    const __m128d a = to_far_.sides(k);
    const __m128d b = from_far_.sides(k);
    return {a, _mm_andnot_pd(_mm_cmpgt_pd(a, _mm_setzero_pd()), b)};
  }

 private:
  Edge to_far_, from_far_;
};

// The outside points of one edge: `count` rows from index `first` of one of
// the two row tables, in chain order when read with `step` (+1 or -1).
struct Chain {
  int32_t first = 0;
  int32_t count = 0;
  int32_t step = 1;
  int32_t table = 0;

  // The lowest index of the range the chain owns (in both tables).
  int32_t low() const { return step > 0 ? first : first - count + 1; }
};

// Writes the rows of a split of one chain into the chain's range of the
// other table: A forwards from the range's start, B backwards from its end.
// Both cursors' slots are written at every point and only the cursors of
// its chains move: while the walk is in the range A's cursor never passes
// B's, so a store that does not count lands on a slot that no chain holds
// yet, or on the slot of the other store, with the same row.
class SplitOutput {
 public:
  SplitOutput(int32_t* table, int32_t low, int32_t count)
      : table_(table), low_(low), high_(low + count - 1), a_(low), b_(low + count - 1) {}

  void add(int32_t k, int in_a, int in_b) {
    table_[a_] = k;
    table_[b_] = k;
    a_ += in_a;
    b_ -= in_b;
  }

  Chain a(int32_t table) const { return {low_, a_ - low_, 1, table}; }
  Chain b(int32_t table) const { return {high_, high_ - b_, -1, table}; }

 private:
  int32_t* table_;
  int32_t low_, high_;
  int32_t a_, b_;
};

// Shares points out between two new chains, A and B, two at a time, and
// keeps the farthest point of each. A point's side values arrive as lanes
// of a pair of side values, at most one of them positive: a positive value
// puts the point in that chain, and none drops it. No branch decides where
// a point goes: a branch on its side would fail about every other time.
class PairSplit {
 public:
  PairSplit(int32_t* table, int32_t low, int32_t count) : output_(table, low, count) {}

  void add(int32_t first, int32_t second, const PairSides& sides) {
    const int in_a = outside(sides.a);
    const int in_b = outside(sides.b);
    output_.add(first, in_a & 1, in_b & 1);
    output_.add(second, in_a >> 1, in_b >> 1);
    keep_farthest(_mm_set_epi64x(second, first), sides);
  }

  // A last point alone: both lanes hold it, and it is written once.
  void add_last(int32_t k, const PairSides& sides) {
    output_.add(k, outside(sides.a) & 1, outside(sides.b) & 1);
    keep_farthest(_mm_set1_epi64x(k), sides);
  }

  int32_t a_farthest() const { return a_farthest_.row(); }
  int32_t b_farthest() const { return b_farthest_.row(); }
  double a_farthest_value() const { return a_farthest_.value(); }
  double b_farthest_value() const { return b_farthest_.value(); }
  Chain a(int32_t table) const { return output_.a(table); }
  Chain b(int32_t table) const { return output_.b(table); }

 private:
  // Bit i for lane i with a positive value.
  static int outside(__m128d values) { return _mm_movemask_pd(_mm_cmpgt_pd(values, _mm_setzero_pd())); }

  void keep_farthest(__m128i rows, const PairSides& sides) {
    a_farthest_.add(rows, sides.a);
    b_farthest_.add(rows, sides.b);
  }

  SplitOutput output_;
  Farthest a_farthest_, b_farthest_;
};

// How many places ahead along its chain a walk prefetches the points it will
// read: far enough to cover a miss to memory, near enough that the lines are
// still cached when reached.
constexpr int32_t prefetch_rows = 128;

// One split of a chain: the edge P -> Q, with F its farthest outside point,
// becomes P -> F (chain A) and F -> Q (chain B), and the points inside the
// triangle P, F, Q are dropped. F itself is walked like any point: its side
// values are exactly 0 (or NaN), so it is dropped. The walk goes two points
// per step so that two walks can be interleaved; the loads of one step do
// not wait for the last, and the points a fixed distance ahead along the
// chain are prefetched.
class ChainWalk {
 public:
  ChainWalk(const Point* points, const SplitEdges& edges, const Chain& chain, const int32_t* in_table,
            int32_t* out_table)
      : points_(points), edges_(edges), at_(in_table + chain.first), step_(chain.step), left_(chain.count),
        split_(out_table, chain.low(), chain.count), output_table_(1 - chain.table) {}

  bool walking() const { return left_ > 0; }

  // Two points, or the last one.
  void step() {
    if (left_ > prefetch_rows + 1) {
      __builtin_prefetch(&points_[at_[prefetch_rows * step_] - 1]);
      __builtin_prefetch(&points_[at_[(prefetch_rows + 1) * step_] - 1]);
    }
    const int32_t first = at_[0];
    if (left_ == 1) {
      const Point& k = points_[first - 1];
      split_.add_last(first, edges_.sides(PointPair(k, k)));
      left_ = 0;
      return;
    }
    const int32_t second = at_[step_];
    at_ += 2 * step_;
    left_ -= 2;
    split_.add(first, second, edges_.sides(PointPair(points_[first - 1], points_[second - 1])));
  }

  const PairSplit& split() const { return split_; }
  int32_t output_table() const { return output_table_; }

 private:
  const Point* points_;
  SplitEdges edges_;
  const int32_t* at_;
  ptrdiff_t step_;
  int32_t left_;
  PairSplit split_;
  int32_t output_table_;
};

// The two row tables, each m + 1 entries, leased (kept_memory.h): the next
// hull of a similar size finds their pages in place. Left uninitialised:
// an entry is read only inside a chain, which was written first.
class RowTables {
 public:
  explicit RowTables(int32_t m)
      : size_(static_cast<size_t>(m) + 1), leased_(2 * size_ * sizeof(int32_t)) {}

  int32_t* get(int32_t table) const { return static_cast<int32_t*>(leased_.data()) + table * size_; }

 private:
  size_t size_;
  MemoryLease leased_;
};

// What the first split leaves: the farthest points and the chains above
// and below the line.
struct FirstSplit {
  int32_t above_farthest;
  int32_t below_farthest;
  Chain above;
  Chain below;
  double above_value;
  double below_value;
};

// The quickhull, with a certificate that watches its splits (hull_beside.cpp
// gives one; NoCertificate watches nothing). A certificate has
//   bool first_split(by_x, L, dx, dy, first)   the split by the line L -> R
//   bool split(P, F, Q, split)                 the split of P -> Q at F
// and answers false to stop the hull: run() then gives nothing.
template <class Certificate>
class Quickhull {
 public:
  Quickhull(std::span<const Point> points, const Certificate& certificate)
      : points_(points.data()), m_(static_cast<int32_t>(points.size())), certificate_(certificate) {}

  std::optional<std::vector<int32_t>> run(const Extremes& by_x) {
    allocating([&] {
      tables_.emplace(m_);
      order_.reserve(static_cast<size_t>(max_hull_vertices) + 1);
    });
    left_ = by_x.low_row;
    right_ = by_x.high_row;
    order_ = {left_, right_};
    const FirstSplit first = first_split(by_x);
    const Point& left = row(left_);
    if (!certificate_.first_split(by_x, left, by_x.high - by_x.low, row(right_).y - left.y, first))
      return std::nullopt;
    set_edge(1, first.above_farthest, first.above);
    set_edge(2, first.below_farthest, first.below);
    if (!edge_loop()) return std::nullopt;
    return std::move(order_);
  }

 private:
  const Point& row(int32_t r) const { return points_[r - 1]; }

  // Splits every row by the line L -> R into the chain above it (edge 1) and
  // the chain below it (edge 2), two rows at a time, and finds the farthest
  // point on each side. The edge differences of L -> R are maxX - minX and
  // y_R - y_L. L and R go through the loop like any row: their side value
  // is exactly 0 (or NaN), so they join neither chain.
  FirstSplit first_split(const Extremes& by_x) {
    const Point& left = row(left_);
    const Edge line(left.x, left.y, by_x.high - by_x.low, row(right_).y - left.y);
    PairSplit split(tables_->get(0), 0, m_);
    // Above for d > 0, below for -d > 0; and -d > the deepest so far exactly
    // when d < the least so far.
    const __m128d negate = _mm_set1_pd(-0.0);
    const auto sides = [&](const PointPair& k) {
      const __m128d d = line.sides(k);
      return PairSides{d, _mm_xor_pd(d, negate)};
    };
    int32_t k = 1;
    for (; k < m_; k += 2) split.add(k, k + 1, sides(PointPair(points_[k - 1], points_[k])));
    if (k == m_) split.add_last(k, sides(PointPair(points_[k - 1], points_[k - 1])));
    return {split.a_farthest(), split.b_farthest(), split.a(0),
            split.b(0),          split.a_farthest_value(), split.b_farthest_value()};
  }

  void set_edge(int32_t j, int32_t farthest, const Chain& chain) {
    farthest_[static_cast<size_t>(j)] = farthest;
    chains_[static_cast<size_t>(j)] = chain;
  }

  // Splits edges at their farthest points until none has a point outside.
  // Edge j runs from order_[j - 1] to order_[j] (the closing edge back to
  // the first vertex); farthest_[j] is its farthest outside point and
  // chains_[j] its chain. The hull does not depend on the order of the
  // splits: each edge's split depends only on its own chain and ends, so the
  // same splits happen and each vertex lands between the same neighbours.
  // Nor does the limit: a split beyond 128 vertices is needed in any order
  // or in none.
  // Edges are split two at a time where two are waiting, their walks
  // interleaved: the first two chains hold nearly every row, and walked
  // together they read each line of the point table once, not twice.
  // False when the certificate stopped the hull.
  bool edge_loop() {
    int32_t count = static_cast<int32_t>(order_.size());
    int32_t j = 1;
    for (;;) {
      j = next_waiting(j, count);
      if (j > count) return true;
      // The farthest table holds 128 edges: a 129th vertex does not fit.
      if (count == max_hull_vertices) fail(Failure::TooManyVertices);
      const int32_t second = next_waiting(j + 1, count);
      if (second > count) {
        ChainWalk walk = insert_vertex(j, count);
        while (walk.walking()) walk.step();
        if (!finish(j, walk)) return false;
        count += 1;
        continue;
      }
      if (count + 1 == max_hull_vertices) fail(Failure::TooManyVertices);
      ChainWalk first = insert_vertex(j, count);
      // The first insertion moved the second edge one place on.
      const int32_t moved = second + 1;
      ChainWalk later = insert_vertex(moved, count + 1);
      while (first.walking() && later.walking()) {
        first.step();
        later.step();
      }
      while (first.walking()) first.step();
      while (later.walking()) later.step();
      if (!finish(j, first) || !finish(moved, later)) return false;
      count += 2;
    }
  }

  // The first edge from j on with a point outside it, or count + 1.
  int32_t next_waiting(int32_t j, int32_t count) const {
    while (j <= count && farthest_[static_cast<size_t>(j)] < 0) ++j;
    return j;
  }

  // Inserts the farthest point F of edge j (P -> Q) as vertex j + 1, making
  // room in the edge tables, and sets up the walk of the edge's chain.
  ChainWalk insert_vertex(int32_t j, int32_t count) {
    const size_t n = static_cast<size_t>(j) + 1;
    const size_t moved = static_cast<size_t>(count) + 1 - n;
    std::memmove(farthest_.data() + n + 1, farthest_.data() + n, moved * sizeof(int32_t));
    std::memmove(chains_.data() + n + 1, chains_.data() + n, moved * sizeof(Chain));
    const int32_t start = order_[static_cast<size_t>(j) - 1];
    const int32_t far = farthest_[static_cast<size_t>(j)];
    const int32_t end = j == count ? order_[0] : order_[static_cast<size_t>(j)];
    order_.insert(order_.begin() + j, far);
    const Chain& chain = chains_[static_cast<size_t>(j)];
    return ChainWalk(points_, SplitEdges(row(start), row(far), row(end)), chain,
                     tables_->get(chain.table), tables_->get(1 - chain.table));
  }

  // The walk's two chains become those of edges j (P -> F) and j + 1 (F -> Q),
  // F now vertex j + 1; false when the certificate refuses the split.
  bool finish(int32_t j, const ChainWalk& walk) {
    const size_t at = static_cast<size_t>(j);
    const Point& q = row(at + 1 < order_.size() ? order_[at + 1] : order_[0]);
    if (!certificate_.split(row(order_[at - 1]), row(order_[at]), q, walk.split())) return false;
    set_edge(j, walk.split().a_farthest(), walk.split().a(walk.output_table()));
    set_edge(j + 1, walk.split().b_farthest(), walk.split().b(walk.output_table()));
    return true;
  }

  const Point* points_;
  int32_t m_;
  const Certificate& certificate_;
  int32_t left_ = 0, right_ = 0;
  std::optional<RowTables> tables_;
  std::vector<int32_t> order_;
  // Entries 1 to 128 (entry 0 unused).
  std::array<int32_t, max_hull_vertices + 1> farthest_{};
  std::array<Chain, max_hull_vertices + 1> chains_{};
};

// The checks shared by both entries, raised before any work.
inline void check_size(std::span<const Point> points) {
  if (points.empty()) fail(Failure::NoPoints);
  // Rows are 32-bit numbers, and the link table needs one entry more.
  if (points.size() >= static_cast<size_t>(INT32_MAX)) fail(Failure::TooManyPoints);
}

}  // namespace quorvel::quickhull
