// Fuzzes the tool's input side: arbitrary bytes as CSV, read as points with
// and without a selection column. Bad input must end in InputError, never in
// a crash; what is accepted must be finite, must survive the shortest
// round-trip text unchanged, and must draw as a chart.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli/csv.h"
#include "cli/number_format.h"
#include "cli/points_input.h"
#include "cli/svg_chart.h"

namespace {

using namespace quorvel::cli;

void check_round_trip(double value) {
  const std::string text = format_double(value);
  const NumberReading back = read_number(text);
  if (back.kind != NumberReading::Kind::Number ||
      std::memcmp(&back.value, &value, sizeof value) != 0)
    std::abort();
}

void read_as(std::string_view text, FlagColumn flags) {
  PointRows rows;
  try {
    rows = read_point_rows(text, flags);
  } catch (const InputError& e) {
    if (e.line() < 1 || e.field() < 1) std::abort();
    return;
  }
  if (rows.points.size() != rows.selected.size() || rows.points.size() != rows.lines.size())
    std::abort();
  for (const quorvel::Point& p : rows.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    check_round_trip(p.x);
    check_round_trip(p.y);
  }
  if (rows.points.size() <= 1000) {
    Chart chart;
    chart.title = std::string(text.substr(0, 64));  // arbitrary bytes in the markup
    chart.points = rows.points;
    chart.outlines.push_back({chart.title, rows.points, true});
    if (render_svg(chart).find("</svg>") == std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_as(text, FlagColumn::Absent);
  read_as(text, FlagColumn::Third);
  return 0;
}
