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
//
// Speed. Most of the time goes into walking chains, where a point falls to
// either side about as often as not: a branch there mispredicts half the
// time. So the splits decide without branches: a point's side values, two
// at a time in an SSE2 pair, pick its chain's tail from a small table whose
// first entry is the sink, slot 0 of the link table, which takes the links
// of dropped points and which no chain ever reaches; the farthest points are
// kept with maximum and mask instructions. Chains keep ascending row order,
// so a walk reads the point table and the link table forwards, and a
// prefetch a fixed distance ahead of the current row hides much of the
// memory latency on large tables; two waiting edges are walked at once.
#include "geometry/hull.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#if !defined(__SSE2__)
#error "the hull builder needs SSE2, as every build of the project uses it"
#endif
#include <emmintrin.h>
#include "geometry/error.h"
#include "geometry/kept_memory.h"

namespace quorvel {
namespace {

constexpr int32_t chain_end = -1;

// Twice the signed area of the triangle (a, b, k), with the edge differences
// of a -> b given: positive when k lies left of the directed line. The
// point's differences come first, then both products, then their difference.
inline double side(double ax, double ay, double edge_dx, double edge_dy, const Point& k) {
  const double dy = k.y - ay;
  const double dx = k.x - ax;
  const double along = dy * edge_dx;
  const double across = dx * edge_dy;
  return along - across;
}

// How far ahead of the current row a walk prefetches: far enough to cover a
// miss to memory, near enough that the lines are still cached when reached.
constexpr uintptr_t prefetch_rows = 96;

// Prefetches the rows a fixed distance past the current one, k, of both
// tables. The distance is added to in-range addresses as an integer, so no
// out-of-range pointer is formed where the prefetch points past a table's
// end (where it is harmless).
inline void prefetch_ahead(const Point* point, const int32_t* link) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(point) + prefetch_rows * sizeof(Point)));
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(link) + prefetch_rows * sizeof(int32_t)));
}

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

// Shares the points of one walk out between two new chains, A and B, and
// keeps the farthest point of each. A point's two side values arrive as one
// pair, at most one of them positive: a positive value puts the point in
// that chain, and none drops it.
//
// Without branches: the pair's signs, as a two-bit mask, index a table of
// three tails, the first of which is slot 0 of the link table, the sink,
// which no chain reaches. The farthest values and their rows are kept lane
// by lane with maximum and mask instructions; a strictly greater value
// replaces the kept one, so of equal values the first in chain order stays.
class ChainSplit {
 public:
  ChainSplit(int32_t* link, int32_t a_head, int32_t b_head) : link_(link), tails_{0, a_head, b_head} {}

  void add(int32_t k, __m128d sides) {
    const __m128d outside = _mm_cmpgt_pd(sides, _mm_setzero_pd());
    const int chain = _mm_movemask_pd(outside);  // 0 none, 1 A, 2 B
    link_[tails_[chain]] = k;
    tails_[chain] = k;
    tails_[0] = 0;
    const __m128i farther = _mm_castpd_si128(_mm_cmpgt_pd(sides, best_));
    best_ = _mm_max_pd(sides, best_);  // per lane: sides > best_ ? sides : best_
    const __m128i row = _mm_set1_epi64x(k);
    best_rows_ = _mm_or_si128(_mm_and_si128(farther, row), _mm_andnot_si128(farther, best_rows_));
  }

  // Ends both chains and returns their farthest rows (-1 for an empty one).
  void finish(int32_t& a_farthest, int32_t& b_farthest) {
    link_[tails_[1]] = chain_end;
    link_[tails_[2]] = chain_end;
    a_farthest = static_cast<int32_t>(_mm_cvtsi128_si32(best_rows_));
    b_farthest = static_cast<int32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(best_rows_, best_rows_)));
  }

 private:
  int32_t* link_;
  int32_t tails_[3];
  __m128d best_ = _mm_setzero_pd();
  __m128i best_rows_ = _mm_set1_epi64x(chain_end);
};

// One split of a chain: the edge P -> Q, with F its farthest outside point,
// becomes P -> F (chain A, still headed by P) and F -> Q (chain B, headed by
// F), and the points inside the triangle P, F, Q are dropped. The walk goes
// one point per step so that two walks can be interleaved.
class Walk {
 public:
  Walk(const Point* points, int32_t* link, int32_t start, int32_t far, int32_t end)
      : points_(points), link_(link), far_(far), after_far_(link[far]), k_(link[start]),
        split_(link, start, far) {
    const Point& p = points[start - 1];
    const Point& f = points[far - 1];
    const Point& q = points[end - 1];
    // Lane 0 is the edge P -> F, lane 1 the edge F -> Q.
    origin_x_ = _mm_set_pd(f.x, p.x);
    origin_y_ = _mm_set_pd(f.y, p.y);
    edge_dx_ = _mm_set_pd(q.x - f.x, f.x - p.x);
    edge_dy_ = _mm_set_pd(q.y - f.y, f.y - p.y);
  }

  bool walking() const { return k_ > 0; }

  void step() {
    const int32_t k = k_;
    const Point& point = points_[k - 1];
    prefetch_ahead(&point, &link_[k]);
    // F's own entry may already head the chain of F -> Q: the walk goes on
    // past F with what followed F in the old chain. F itself is walked like
    // any point: its side values are exactly 0 (or NaN), so it is dropped.
    const int32_t linked = link_[k];
    k_ = k == far_ ? after_far_ : linked;
    // Both side values at once, each lane with the operations of side().
    const __m128d dy = _mm_sub_pd(_mm_set1_pd(point.y), origin_y_);
    const __m128d dx = _mm_sub_pd(_mm_set1_pd(point.x), origin_x_);
    const __m128d sides = _mm_sub_pd(_mm_mul_pd(dy, edge_dx_), _mm_mul_pd(dx, edge_dy_));
    // Outside both new edges counts as outside the first: b is replaced by
    // +0, outside nothing, where a is positive.
    const __m128d a_outside = _mm_unpacklo_pd(_mm_setzero_pd(), _mm_cmpgt_pd(sides, _mm_setzero_pd()));
    split_.add(k, _mm_andnot_pd(a_outside, sides));
  }

  void finish(int32_t& a_farthest, int32_t& b_farthest) { split_.finish(a_farthest, b_farthest); }

 private:
  const Point* points_;
  int32_t* link_;
  int32_t far_;
  int32_t after_far_;
  int32_t k_;
  ChainSplit split_;
  __m128d origin_x_, origin_y_, edge_dx_, edge_dy_;
};

// The link table: slot 0 is the sink, 1 to m the rows. Left uninitialised:
// every entry that is ever read has been written first, as a link or an end
// mark. Its memory is leased (kept_memory.h): the next hull of a similar
// size finds its pages in place.
class LinkTable {
 public:
  explicit LinkTable(int32_t m) : leased_((static_cast<size_t>(m) + 1) * sizeof(int32_t)) {}

  int32_t* get() const { return static_cast<int32_t*>(leased_.data()); }

 private:
  MemoryLease leased_;
};

class Quickhull {
 public:
  explicit Quickhull(std::span<const Point> points)
      : points_(points.data()), m_(static_cast<int32_t>(points.size())) {}

  std::vector<int32_t> run(const Extremes& by_x) {
    allocating([&] {
      links_.emplace(m_);
      order_.reserve(static_cast<size_t>(max_hull_vertices) + 1);
    });
    link_ = links_->get();
    first_split(by_x);
    edge_loop();
    return std::move(order_);
  }

 private:
  const Point& row(int32_t r) const { return points_[r - 1]; }

  // Splits every row by the line L -> R into the chain above it (edge 1) and
  // the chain below it (edge 2), both in ascending row order. L and R go
  // through the loop like any row: their side value is exactly 0 (or NaN),
  // so they join neither chain.
  void first_split(const Extremes& by_x) {
    const int32_t left = by_x.low_row;
    const int32_t right = by_x.high_row;
    order_ = {left, right};
    const double lx = row(left).x;
    const double ly = row(left).y;
    const double edge_dx = by_x.high - by_x.low;
    const double edge_dy = row(right).y - ly;
    ChainSplit split(link_, left, right);
    const Point* const points = points_;
    const __m128d negate = _mm_set_pd(-0.0, 0.0);
    for (int32_t k = 1; k <= m_; ++k) {
      const double d = side(lx, ly, edge_dx, edge_dy, points[k - 1]);
      // Above for d > 0, below for -d > 0; and -d > the deepest so far
      // exactly when d < the least so far.
      split.add(k, _mm_xor_pd(_mm_set1_pd(d), negate));
    }
    split.finish(farthest_[1], farthest_[2]);
  }

  // Splits edges at their farthest points until none has a point outside.
  // Edge j runs from order_[j - 1] to order_[j] (the closing edge back to
  // the first vertex); farthest_[j] is its farthest outside point.
  //
  // Edges are split two at a time where two are waiting, their walks
  // interleaved: two independent chains of loads keep twice as many misses
  // in flight. The hull does not depend on the order of the splits: each
  // edge's split depends only on its own chain and ends, so the same splits
  // happen and each vertex lands between the same neighbours. Nor does the
  // limit: a split beyond 128 vertices is needed in any order or in none.
  void edge_loop() {
    int32_t count = 2;
    int32_t j = 1;
    for (;;) {
      j = next_waiting(j, count);
      if (j > count) return;
      // The farthest table holds 128 edges: a 129th vertex does not fit.
      if (count == max_hull_vertices) raise(ErrorKind::SubscriptOutOfRange, ErrorCause::TooManyVertices);
      const int32_t second = next_waiting(j + 1, count);
      if (second > count) {
        Walk walk = insert_vertex(j, count);
        while (walk.walking()) walk.step();
        walk.finish(farthest_[static_cast<size_t>(j)], farthest_[static_cast<size_t>(j) + 1]);
        count += 1;
        continue;
      }
      if (count + 1 == max_hull_vertices)
        raise(ErrorKind::SubscriptOutOfRange, ErrorCause::TooManyVertices);
      Walk first = insert_vertex(j, count);
      // The first insertion moved the second edge one place on.
      const int32_t moved = second + 1;
      Walk later = insert_vertex(moved, count + 1);
      while (first.walking() && later.walking()) {
        first.step();
        later.step();
      }
      while (first.walking()) first.step();
      while (later.walking()) later.step();
      first.finish(farthest_[static_cast<size_t>(j)], farthest_[static_cast<size_t>(j) + 1]);
      later.finish(farthest_[static_cast<size_t>(moved)], farthest_[static_cast<size_t>(moved) + 1]);
      count += 2;
    }
  }

  // The first edge from j on with a point outside it, or count + 1.
  int32_t next_waiting(int32_t j, int32_t count) const {
    while (j <= count && farthest_[static_cast<size_t>(j)] < 0) ++j;
    return j;
  }

  // Inserts the farthest point F of edge j (P -> Q) as vertex j + 1, making
  // room in the farthest table, and sets up the walk of the edge's chain.
  Walk insert_vertex(int32_t j, int32_t count) {
    const int32_t n = j + 1;
    int32_t* const far_table = farthest_.data();
    std::memmove(far_table + n + 1, far_table + n, static_cast<size_t>(count - n + 1) * sizeof(int32_t));
    const int32_t start = order_[static_cast<size_t>(j) - 1];
    const int32_t far = far_table[j];
    const int32_t end = j == count ? order_[0] : order_[static_cast<size_t>(j)];
    order_.insert(order_.begin() + j, far);
    return Walk(points_, link_, start, far, end);
  }

  const Point* points_;
  int32_t m_;
  int32_t* link_ = nullptr;
  std::optional<LinkTable> links_;
  std::vector<int32_t> order_;
  // Entries 1 to 128 (entry 0 unused).
  std::array<int32_t, max_hull_vertices + 1> farthest_{};
};

// All points share one x: the lowest and the highest point, or the one point
// when they coincide.
std::vector<int32_t> single_column(std::span<const Point> points) {
  const Extremes by_y = find_extremes(points, [](const Point& p) { return p.y; });
  return allocating([&] {
    if (by_y.high == by_y.low) return std::vector<int32_t>{by_y.low_row};
    return std::vector<int32_t>{by_y.low_row, by_y.high_row};
  });
}

}  // namespace

std::vector<int32_t> hull_vertices(std::span<const Point> points) {
  if (points.empty()) raise(ErrorKind::SubscriptOutOfRange, ErrorCause::NoPoints);
  // Rows are 32-bit numbers, and the link table needs one entry more.
  if (points.size() >= static_cast<size_t>(INT32_MAX)) raise(ErrorKind::Overflow, ErrorCause::TooManyPoints);
  // One row is its own hull. Answered first because a NaN coordinate defeats
  // the equality tests of the single-column case, and the row would be
  // listed as both the leftmost and the rightmost point.
  if (points.size() == 1) return allocating([] { return std::vector<int32_t>{1}; });
  const Extremes by_x = find_extremes(points, [](const Point& p) { return p.x; });
  if (by_x.high == by_x.low) return single_column(points);
  return Quickhull(points).run(by_x);
}

}  // namespace quorvel
