// The hull of a table whose points inside a box were left out: whenever
// hull_vertices_beside() answers, its vertices are those of the whole table,
// bit for bit and in order; the box a sample suggests is accepted on the
// kinds of tables it is made for. And the builder's own filter: whatever path
// hull_vertices() takes, its rows are the plain quickhull's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/inner_box.h"
#include "geometry/leave_out.h"
#include "tests/common/bits.h"
#include "tests/geometry/plain_quickhull.h"

namespace quorvel {
namespace {

double unit(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1p-53; }

double normal(std::mt19937_64& rng) {
  return std::sqrt(-2 * std::log(1 - unit(rng))) * std::cos(2 * std::numbers::pi * unit(rng));
}

// The kinds of tables: `scale` multiplies every coordinate.
enum class Kind { square, gaussian, disc, crowded_circle, grid_with_ties, sorted_by_x, far_outlier };

std::vector<Point> make_points(Kind kind, int32_t n, double scale, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Point> points;
  for (int32_t k = 0; k < n; ++k) {
    Point p{};
    switch (kind) {
      case Kind::square:
      case Kind::sorted_by_x:
      case Kind::far_outlier:
        p = {unit(rng), unit(rng)};
        break;
      case Kind::gaussian:
        p = {normal(rng), normal(rng)};
        break;
      case Kind::disc: {
        // 100 vertices on the circle, the rest uniform in the disc inside
        // its edges: a round hull, which one box fits badly.
        const double r = std::cos(std::numbers::pi / 100) * std::sqrt(unit(rng));
        const double angle = 2 * std::numbers::pi * (k < 100 ? k / 100.0 : unit(rng));
        p = k < 100 ? Point{std::cos(angle), std::sin(angle)} : Point{r * std::cos(angle), r * std::sin(angle)};
        break;
      }
      case Kind::crowded_circle: {
        // 100 vertices on the circle, the rest just inside its edges.
        const double angle = 2 * std::numbers::pi * (k % 100) / 100;
        const double radius = k < 100 ? 1 : std::cos(std::numbers::pi / 100) * (1 - 1e-12 * unit(rng));
        const double wiggle = k < 100 ? 0 : 2 * std::numbers::pi / 100 * unit(rng);
        p = {radius * std::cos(angle + wiggle), radius * std::sin(angle + wiggle)};
        break;
      }
      case Kind::grid_with_ties:
        // Small integers: many points share an x, a y, a line, or all of it.
        p = {static_cast<double>(rng() % 21), static_cast<double>(rng() % 21)};
        break;
    }
    points.push_back({p.x * scale, p.y * scale});
  }
  if (kind == Kind::sorted_by_x)
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  if (kind == Kind::far_outlier) points[static_cast<size_t>(n) / 2] = {0.5 * scale, 1e20 * scale};
  return points;
}

// The box the sampled rows suggest, as the worksheet functions take it.
std::optional<Box> sampled_box(const std::vector<Point>& points) {
  std::vector<Point> sample;
  const auto n = static_cast<int32_t>(points.size());
  for (int32_t k = 0; k < sampled_rows; ++k) sample.push_back(points[static_cast<size_t>(sampled_row(k, n)) - 1]);
  return box_inside(sample);
}

struct Outcome {
  std::optional<std::vector<Point>> vertices;  // none: the hull failed
  std::string failure;
};

template <class Build>
Outcome outcome_of(const std::vector<Point>& points, Build build) {
  try {
    const std::optional<std::vector<int32_t>> rows = build();
    if (!rows) return {std::nullopt, "undecided"};
    std::vector<Point> vertices;
    for (const int32_t r : *rows) vertices.push_back(points[static_cast<size_t>(r) - 1]);
    return {vertices, ""};
  } catch (const GeometryError& e) {
    return {std::nullopt, e.what()};
  }
}

// The rows that stay beside the box.
std::vector<Point> kept_beside(const std::vector<Point>& points, const Boxes& box) {
  std::vector<Point> kept;
  for (size_t i = 0; i < points.size(); ++i) {
    if (quorvel::kept_beside(box, static_cast<int64_t>(i) + 1, static_cast<int64_t>(points.size()), points[i]))
      kept.push_back(points[i]);
  }
  return kept;
}

// Whether the answer for the kept rows is the whole table's (or undecided).
// True when it answered.
bool check_beside(const std::vector<Point>& points, const Boxes& box, const std::string& label) {
  const Outcome whole = outcome_of(points, [&] { return std::optional(plain::plain_quickhull(points)); });
  const std::vector<Point> kept = kept_beside(points, box);
  const Outcome beside = outcome_of(kept, [&] { return hull_vertices_beside(kept, box); });
  if (beside.failure == "undecided") return false;
  EXPECT_EQ(whole.failure, beside.failure) << label;
  if (whole.vertices && beside.vertices) {
    EXPECT_TRUE(test::same_bits(*whole.vertices, *beside.vertices)) << label;
  }
  return true;
}

struct TableCase {
  Kind kind;
  const char* name;
  bool sample_box_answers;  // the sampled box must be accepted
};

const TableCase table_cases[] = {
    {Kind::square, "square", true},
    {Kind::gaussian, "gaussian", true},
    {Kind::disc, "disc", true},
    {Kind::crowded_circle, "crowded_circle", true},
    {Kind::grid_with_ties, "grid_with_ties", true},
    {Kind::sorted_by_x, "sorted_by_x", true},
    // The outlier is no row of the sample; the box is fine, its hull is one
    // the check cannot judge from the box's corners alone.
    {Kind::far_outlier, "far_outlier", false},
};

TEST(HullBesideTest, TheSampledBoxGivesTheWholeTablesHull) {
  for (const TableCase& c : table_cases) {
    // Side values of coordinates near 2^-1000 fall below the normal range
    // and those near 2^900 overflow: there the answer may be none.
    for (const double scale : {1.0, -3.0, 0x1p-400, 0x1p+400, 0x1p-1000, 0x1p+900}) {
      const std::vector<Point> points = make_points(c.kind, 50000, scale, 17);
      const std::optional<Box> box = sampled_box(points);
      const std::string label = std::string(c.name) + " scale 2^" + std::to_string(std::ilogb(scale));
      const bool extreme = std::abs(std::ilogb(scale)) > 500;
      ASSERT_TRUE(box) << label;
      const bool answered = check_beside(points, *box, label);
      if (c.sample_box_answers && !extreme) {
        EXPECT_TRUE(answered) << label;
      }
    }
  }
}

// Boxes of every size and place, most of them reaching over hull vertices
// or the hull's edges: an answer is always the whole table's.
TEST(HullBesideTest, AnyBoxGivesTheWholeTablesHullOrNone) {
  std::mt19937_64 rng(2026);
  int answered = 0;
  for (int round = 0; round < 300; ++round) {
    const TableCase& c = table_cases[rng() % std::size(table_cases)];
    const std::vector<Point> points = make_points(c.kind, 2000, 1, rng());
    Point low = points[0], high = points[0];
    for (const Point& p : points) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    const double cx = low.x + (high.x - low.x) * unit(rng), cy = low.y + (high.y - low.y) * unit(rng);
    static const double sizes[] = {0.01, 0.3, 0.6, 0.9, 0.999, 1.0, 1.5};
    const double s = sizes[rng() % std::size(sizes)];
    const Box box{cx - s * (high.x - low.x), cx + s * (high.x - low.x), cy - s * (high.y - low.y),
                  cy + s * (high.y - low.y)};
    const std::string label = std::string(c.name) + " round " + std::to_string(round);
    answered += check_beside(points, box, label);
    // The same box crossed with one of another shape about the same centre.
    const double w = s * unit(rng), h = s * unit(rng);
    const Box other{cx - w * (high.x - low.x), cx + w * (high.x - low.x), cy - h * (high.y - low.y),
                    cy + h * (high.y - low.y)};
    Boxes crossed(box, other);
    answered += check_beside(points, crossed, label + ", crossed");
    // And with a cross of two more elsewhere, as the pass's second stage
    // leaves out.
    const double dx = (high.x - low.x) * (unit(rng) - 0.5), dy = (high.y - low.y) * (unit(rng) - 0.5);
    const Box moved{other.x_low + dx, other.x_high + dx, other.y_low + dy, other.y_high + dy};
    EXPECT_TRUE(crossed.add(Boxes(moved, Box{box.x_low + dx, box.x_high + dx, box.y_low, box.y_high})));
    answered += check_beside(points, crossed, label + ", four boxes");
  }
  EXPECT_GT(answered, 60);
}

// The choice of boxes: a cross for a round hull, where a wide and a tall box
// leave out more than one can; none where every point is near the hull's
// edges; for points spread over a square, either.
TEST(HullBesideTest, TheSampleChoosesOneBoxACrossOrNone) {
  const struct {
    Kind kind;
    const char* name;
    std::vector<int> boxes;  // the counts allowed; 0: none
  } cases[] = {{Kind::square, "square", {1, 2}},
               {Kind::disc, "disc", {2}},
               {Kind::crowded_circle, "crowded circle", {0}}};
  for (const auto& c : cases) {
    const std::vector<Point> points = make_points(c.kind, 100000, 1, 31);
    std::vector<Point> sample;
    for (int32_t k = 0; k < sampled_rows; ++k) sample.push_back(points[static_cast<size_t>(sampled_row(k, 100000)) - 1]);
    const std::optional<Boxes> boxes = boxes_to_leave_out(sample);
    EXPECT_TRUE(std::ranges::count(c.boxes, boxes ? boxes->count : 0) == 1) << c.name;
    if (boxes) {
      EXPECT_TRUE(check_beside(points, *boxes, c.name));
    }
  }
}

// The box reaches the edge between two vertices on a line x = y; the points
// on that edge, within rounding of it, must not be left out unnoticed.
TEST(HullBesideTest, ABoxOnAnEdgeIsNotTrusted) {
  std::vector<Point> points = {{0, 0}, {1, 0}, {1, 1}};
  std::mt19937_64 rng(5);
  for (int k = 0; k < 3000; ++k) {
    const double t = unit(rng);
    points.push_back({t, t * (1 - 1e-15 * unit(rng))});  // on or just below the edge (0,0)-(1,1)
  }
  points.push_back({0.5, 0.25});
  const Box reaching{0.2, 0.99, 0.01, 0.8};  // holds points within rounding of the edge
  const std::vector<Point> kept = kept_beside(points, reaching);
  EXPECT_FALSE(outcome_of(kept, [&] { return hull_vertices_beside(kept, reaching); }).vertices);
  EXPECT_TRUE(check_beside(points, Box{0.6, 0.9, 0.1, 0.3}, "inside"));
}

// Too many vertices fails as for the whole table.
TEST(HullBesideTest, TooManyVerticesFailsAsTheWholeTable) {
  std::vector<Point> points;
  for (int k = 0; k < 5000; ++k) {
    const double angle = 2 * std::numbers::pi * (k % 200) / 200;
    const double radius = k < 200 ? 1 : 0.5;
    points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  EXPECT_TRUE(check_beside(points, Box{-0.6, 0.6, -0.6, 0.6}, "200-gon"));
}

// Rows of the plain quickhull, or its failure.
std::optional<std::vector<int32_t>> plain_rows(const std::vector<Point>& points, Failure& failure) {
  try {
    return plain::plain_quickhull(points);
  } catch (const GeometryError& e) {
    failure = e.failure();
    return std::nullopt;
  }
}

// hull_vertices() and its filtered path alone give the plain quickhull's
// rows and failures; `filter_answers`: the filtered path must answer.
void expect_plain_rows(const std::vector<Point>& points, const std::string& label, bool filter_answers) {
  Failure expected_failure = Failure::NoPoints;
  const std::optional<std::vector<int32_t>> expected = plain_rows(points, expected_failure);
  try {
    EXPECT_EQ(std::optional(hull_vertices(points)), expected) << label;
  } catch (const GeometryError& e) {
    EXPECT_FALSE(expected) << label;
    EXPECT_EQ(e.failure(), expected_failure) << label;
  }
  try {
    const std::optional<std::vector<int32_t>> filtered = hull_vertices_filtered(points);
    if (filter_answers) {
      EXPECT_TRUE(filtered) << label;
    }
    if (filtered) {
      EXPECT_EQ(filtered, expected) << label;
    }
  } catch (const GeometryError& e) {
    EXPECT_FALSE(expected) << label;
    EXPECT_EQ(e.failure(), expected_failure) << label;
  }
}

TEST(HullFilterTest, EveryTableGivesThePlainQuickhullsRows) {
  for (const TableCase& c : table_cases) {
    for (const double scale : {1.0, -3.0, 0x1p-400, 0x1p+400, 0x1p-1000, 0x1p+900}) {
      for (const int32_t n : {4096, 65535, 65536}) {
        const std::vector<Point> points = make_points(c.kind, n, scale, 23);
        const std::string label = std::string(c.name) + " scale 2^" + std::to_string(std::ilogb(scale)) +
                                  ", " + std::to_string(n) + " points";
        // Where most points lie well inside, the filter is taken and holds.
        const bool spread = c.kind == Kind::square || c.kind == Kind::gaussian || c.kind == Kind::disc;
        expect_plain_rows(points, label, spread && std::abs(std::ilogb(scale)) < 500);
      }
    }
  }
}

// Tables the filter must refuse or see through: every point near a
// 120-gon's edges, hulls of 128 vertices and of 129, points at infinity and
// NaN among spread ones, the extreme rows first or last.
TEST(HullFilterTest, HardTablesGiveThePlainQuickhullsRows) {
  std::mt19937_64 rng(41);
  std::vector<Point> near_edges;
  for (int32_t k = 0; k < 20000; ++k) {
    const int32_t edge = k % 120;
    const double a = 2 * std::numbers::pi * edge / 120, b = 2 * std::numbers::pi * (edge + 1) / 120;
    const double t = unit(rng), inward = 1 - 1e-9 * unit(rng);
    near_edges.push_back({inward * ((1 - t) * std::cos(a) + t * std::cos(b)),
                          inward * ((1 - t) * std::sin(a) + t * std::sin(b))});
  }
  expect_plain_rows(near_edges, "near a 120-gon's edges", false);
  for (const int32_t vertices : {128, 129}) {
    std::vector<Point> polygon = make_points(Kind::square, 20000, 0.5, 3);
    for (int32_t v = 0; v < vertices; ++v) {
      const double a = 2 * std::numbers::pi * v / vertices;
      polygon[static_cast<size_t>(v) * 97] = {0.5 + std::cos(a), 0.5 + std::sin(a)};
    }
    expect_plain_rows(polygon, std::to_string(vertices) + "-gon around a square", false);
  }
  std::vector<Point> odd = make_points(Kind::gaussian, 20000, 1, 9);
  odd[77] = {std::numeric_limits<double>::infinity(), 0};
  odd[5000] = {std::nan(""), 1};
  odd[9000] = {0, -std::numeric_limits<double>::infinity()};
  expect_plain_rows(odd, "infinities and NaN", false);
  std::vector<Point> ends = make_points(Kind::square, 20000, 1, 5);
  ends.front() = {-1, 0.5};
  ends.back() = {2, 0.5};
  expect_plain_rows(ends, "extremes in the first and last rows", false);
}

}  // namespace
}  // namespace quorvel
