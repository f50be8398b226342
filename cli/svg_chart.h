// An XY chart of points and closed outlines as a self-contained SVG file,
// drawn the way a spreadsheet user would draw it: a title, a frame with
// axes, round tick values and light grid lines, a legend, and the same scale
// on x and y so that a circle looks round.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/point.h"

namespace quorvel::cli {

struct ChartOutline {
  std::string label;
  std::vector<Point> rows;     // the closed outline, in drawing order
  bool mark_vertices = false;  // ring each row, e.g. the hull's vertices
};

struct Chart {
  std::string title;
  std::string points_label = "points";
  std::span<const Point> points;    // filled dots
  std::span<const Point> left_out;  // hollow dots: rows that were not selected
  std::vector<ChartOutline> outlines;
};

std::string render_svg(const Chart& chart);

// Tick marks at whole multiples of a round step (1, 2 or 5 times a power of
// ten): k * step for k = first_index .. last_index. The axis runs from the
// first tick to the last.
struct AxisTicks {
  long double step;
  int64_t first_index;
  int64_t last_index;
  long double low() const { return step * static_cast<long double>(first_index); }
  long double high() const { return step * static_cast<long double>(last_index); }
};

// The smallest round step that divides `span` into at most `intervals`.
long double round_step(long double span, int intervals);

// Ticks with the given step for an axis that must show [low, high].
AxisTicks ticks_covering(long double low, long double high, long double step);

// A tick value as its label: as many decimals as the step needs, "0" not
// "-0", scientific notation for very large or small values.
std::string tick_label(long double value, long double step);

// Text made safe for XML character data and attribute values: markup
// characters escaped, control characters and invalid UTF-8 replaced.
std::string xml_text(std::string_view text);

}  // namespace quorvel::cli
