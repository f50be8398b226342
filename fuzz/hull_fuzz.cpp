// Fuzzes the hull builder. The bytes become points: mostly small integers,
// so ties, duplicates and collinear runs are common, and now and then raw
// doubles, infinities and NaN included. Every result must agree with the
// plain quickhull row for row; on small-integer sets, whose side values are
// exact, it must also be a convex hull of the points. Then the points
// strictly inside boxes (the one box_inside() suggests, one spanned by the
// first two points, the cross of the two, and that with two boxes more, as
// the builder's two stages leave out) are left out: where the hull of the rest answers,
// it must be the whole table's, vertex for vertex, bit for bit. And the
// builder's own filter, taken whatever the size: where it answers, its rows
// are the plain quickhull's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/inner_box.h"
#include "tests/geometry/plain_quickhull.h"

namespace {

using quorvel::Point;

struct Input {
  std::vector<Point> points;
  bool small_integers = true;
  bool finite = true;
};

// Control byte per point: high bit clear, a point of the 16 x 16 grid
// around 0 from the low seven bits and one more byte; high bit set, two raw
// doubles from the next 16 bytes.
Input decode(const uint8_t* data, size_t size) {
  Input input;
  size_t at = 0;
  while (at < size) {
    const uint8_t control = data[at++];
    if ((control & 0x80) == 0) {
      const uint8_t other = at < size ? data[at++] : 0;
      input.points.push_back({double(int(control & 0x0F) - 8), double(int(other & 0x0F) - 8)});
      continue;
    }
    if (size - at < 16) break;
    double xy[2];
    std::memcpy(xy, data + at, sizeof xy);
    at += 16;
    input.small_integers = false;
    input.finite = input.finite && std::isfinite(xy[0]) && std::isfinite(xy[1]);
    input.points.push_back({xy[0], xy[1]});
  }
  return input;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "hull invariant broken: %s\n", what);
  std::abort();
}

std::optional<std::vector<int32_t>> hull_or_failure(const std::vector<Point>& points,
                                                    std::vector<int32_t> (*hull)(const std::vector<Point>&)) {
  try {
    return hull(points);
  } catch (const quorvel::GeometryError& e) {
    // No points, or more vertices than a hull may have: nothing else.
    if (e.failure() != quorvel::Failure::TooManyVertices && e.failure() != quorvel::Failure::NoPoints)
      fail("a failure other than no points or too many vertices");
    return std::nullopt;
  }
}

// The first row with the least x, except that the last row wins when it
// holds the least x and the first row is strictly greater (y alike when all
// x are equal).
int32_t leftmost_by_tie_rule(const std::vector<Point>& points) {
  bool single_column = true;
  for (const Point& p : points) single_column = single_column && p.x == points[0].x;
  auto c = [&](const Point& p) { return single_column ? p.y : p.x; };
  const int32_t m = static_cast<int32_t>(points.size());
  double least = c(points[0]);
  for (const Point& p : points) least = c(p) < least ? c(p) : least;
  if (c(points[m - 1]) == least && c(points[0]) > least) return m;
  for (int32_t r = 1; r <= m; ++r)
    if (c(points[r - 1]) == least) return r;
  return 0;
}

// Twice the signed area of (a, b, c); exact for small integers.
double orientation(const Point& a, const Point& b, const Point& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

void check_convex_hull(const std::vector<Point>& points, const std::vector<int32_t>& rows) {
  const size_t h = rows.size();
  auto vertex = [&](size_t v) -> const Point& { return points[size_t(rows[v % h]) - 1]; };
  for (size_t v = 0; v < h && h >= 3; ++v)
    if (orientation(vertex(v), vertex(v + 1), vertex(v + 2)) > 0) fail("a left turn");
  for (size_t v = 0; v < h && h >= 2; ++v)
    for (const Point& p : points) {
      const double o = orientation(vertex(v), vertex(v + 1), p);
      if (h == 2 ? o != 0 : o > 0) fail("a point outside the hull");
    }
  if (h == 1)
    for (const Point& p : points)
      if (p.x != vertex(0).x || p.y != vertex(0).y) fail("a point apart from the one vertex");
}

bool same_bits(const Point& a, const Point& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_beside(const std::vector<Point>& points, const std::optional<std::vector<int32_t>>& whole,
                  const quorvel::Boxes& box) {
  std::vector<Point> kept;
  for (size_t i = 0; i < points.size(); ++i) {
    if (quorvel::kept_beside(box, static_cast<int64_t>(i) + 1, static_cast<int64_t>(points.size()), points[i]))
      kept.push_back(points[i]);
  }
  std::optional<std::vector<int32_t>> beside;
  try {
    beside = quorvel::hull_vertices_beside(kept, box);
    if (!beside) return;
  } catch (const quorvel::GeometryError&) {
    if (whole) fail("the hull beside a box failed where the whole table's did not");
    return;
  }
  if (!whole) fail("the hull beside a box answered where the whole table's failed");
  if (beside->size() != whole->size()) fail("the hull beside a box has another vertex count");
  for (size_t v = 0; v < whole->size(); ++v)
    if (!same_bits(points[size_t((*whole)[v]) - 1], kept[size_t((*beside)[v]) - 1]))
      fail("the hull beside a box has another vertex");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input input = decode(data, size);
  const auto rows = hull_or_failure(input.points, [](const std::vector<Point>& p) {
    return quorvel::hull_vertices(p);
  });
  const auto plain = hull_or_failure(input.points, quorvel::plain::plain_quickhull);
  if (rows != plain) fail("rows differ from the plain quickhull");
  // The builder's own filter, whatever the size: an answer is the plain one.
  try {
    const auto filtered = quorvel::hull_vertices_filtered(input.points);
    if (filtered && filtered != plain) fail("the filtered hull differs from the plain quickhull");
  } catch (const quorvel::GeometryError&) {
    if (plain) fail("the filtered hull failed where the plain quickhull did not");
  }
  if (input.points.size() >= 2) {
    const Point& a = input.points[0];
    const Point& b = input.points[1];
    const quorvel::Box spanned{std::fmin(a.x, b.x), std::fmax(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.y, b.y)};
    check_beside(input.points, rows, spanned);
    if (const auto box = quorvel::box_inside(input.points)) {
      check_beside(input.points, rows, *box);
      quorvel::Boxes four(*box, spanned);
      check_beside(input.points, rows, four);
      if (input.points.size() >= 4) {
        const Point& c = input.points[2];
        const Point& d = input.points[3];
        const quorvel::Box later{std::fmin(c.x, d.x), std::fmax(c.x, d.x), std::fmin(c.y, d.y), std::fmax(c.y, d.y)};
        four.add(quorvel::Boxes(later, {box->x_low, box->x_high, later.y_low, later.y_high}));
        check_beside(input.points, rows, four);
      }
    }
  }
  if (!rows) {
    if (input.points.empty()) return 0;
    if (input.points.size() <= size_t(quorvel::max_hull_vertices)) fail("too many vertices from few points");
    return 0;
  }

  const int32_t m = static_cast<int32_t>(input.points.size());
  if (rows->empty() || rows->size() > size_t(quorvel::max_hull_vertices)) fail("vertex count");
  std::set<int32_t> seen;
  for (int32_t r : *rows) {
    if (r < 1 || r > m) fail("a row out of range");
    if (!seen.insert(r).second) fail("a row twice");
  }
  if (input.finite && rows->front() != leftmost_by_tie_rule(input.points)) fail("first vertex not the leftmost");
  if (input.small_integers) check_convex_hull(input.points, *rows);
  return 0;
}
