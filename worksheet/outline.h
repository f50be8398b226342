// The main function from its point table on: the hull, its closed polygon,
// then the options, smoothing with the blended curve and scaling about the
// mean of the vertices. Every front-end and the tool compose it here.
//
// Up to the closed polygon a failure leaves the function (no points, a hull
// beyond its vertex limit). From then on the function is in the skip mode: a
// step that fails is abandoned, its error dropped, and the next step runs;
// so order and ratio are converted only now, and a failing conversion leaves
// the order 0 (no smoothing) or the ratio 0 (every row on the mean), while a
// failing curve or scaling leaves the result empty.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/blended.h"
#include "geometry/closed_polygon.h"
#include "geometry/hull.h"
#include "geometry/point.h"
#include "geometry/scaled.h"
#include "worksheet/cell_ops.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"
#include "worksheet/host_failure.h"

namespace quorvel::worksheet {

// One statement of the skip mode. A caller that says why a result is empty
// (the tool) passes `dropped`, which receives the last Error dropped.
template <class Statement>
void skipping(Statement&& statement, std::optional<Error>* dropped = nullptr) {
  try {
    statement();
  } catch (const Error& e) {
    if (dropped) dropped->emplace(e);
  } catch (const GeometryError& e) {
    if (dropped) dropped->emplace(e);
  } catch (const HostFailure&) {
  } catch (const std::bad_alloc&) {
    if (dropped) dropped->emplace(Failure::MemoryExhausted);
  }
}

// order and ratio as the options step takes them.
struct Options {
  int32_t order = 0;            // 0: no smoothing
  std::optional<double> ratio;  // none: no scaling
};

// Each conversion one statement of the skip mode: only a missing ratio
// means no scaling; one that does not convert scales by 0.
inline Options options_of(const Cell& order, const Cell& ratio, const HostRules& rules) {
  Options options;
  skipping([&] {
    if (order.kind != CellKind::Missing) options.order = to_int32(order, rules);
  });
  if (ratio.kind != CellKind::Missing) {
    double ratio_value = 0;
    skipping([&] { ratio_value = to_double(ratio, rules); });
    options.ratio = ratio_value;
  }
  return options;
}

// The closed polygon, its curve, or either scaled; none when the step that
// makes it fails (its error into *dropped, when given). The curve and its
// scaling are one statement: the curve is scaled only when both succeed.
// Results are made as tables of type Table (ResultTable unless the
// front-end gives its own), each checked against Limit (cell_ops.h).
template <class Table = ResultTable, class Limit = AnySize>
std::optional<Table> options_applied(Table polygon, const Options& options,
                                     std::optional<Error>* dropped = nullptr) {
  using Ops = CellOps<Table, Limit>;
  using Grid = TableGrid<Table>;
  int32_t order = options.order;
  std::optional<Table> result;
  if (!options.ratio) {
    if (order == 0) return polygon;
    skipping([&] { result = quorvel::blended<Ops>(Grid(polygon), order); }, dropped);
  } else if (order == 0) {
    skipping([&] { result = scaled<Ops>(Grid(polygon), *options.ratio); }, dropped);
  } else {
    skipping(
        [&] {
          const Table curve = quorvel::blended<Ops>(Grid(polygon), order);
          result = scaled<Ops>(Grid(curve), *options.ratio);
        },
        dropped);
  }
  return result;
}

// The outline of points whose hull is known: rows of `points`, 1-based.
template <class Table = ResultTable, class Limit = AnySize>
std::optional<Table> outline_of_hull(std::span<const Point> points, const std::vector<int32_t>& hull,
                                     const Cell& order, const Cell& ratio, const HostRules& rules,
                                     std::optional<Error>* dropped = nullptr) {
  Table polygon = in_worksheet_terms([&] { return closed_polygon<CellOps<Table, Limit>>(points, hull); });
  return options_applied<Table, Limit>(std::move(polygon), options_of(order, ratio, rules), dropped);
}

template <class Table = ResultTable, class Limit = AnySize>
std::optional<Table> outline_of_points(std::span<const Point> points, const Cell& order, const Cell& ratio,
                                       const HostRules& rules, std::optional<Error>* dropped = nullptr) {
  const std::vector<int32_t> hull = in_worksheet_terms([&] { return allocating([&] { return hull_vertices(points); }); });
  return outline_of_hull<Table, Limit>(points, hull, order, ratio, rules, dropped);
}

}  // namespace quorvel::worksheet
