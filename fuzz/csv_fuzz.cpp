// Fuzzes the tool's input side: arbitrary bytes as CSV, read as points with
// and without a selection column. Bad input must end in InputError, never in
// a crash; what is accepted must be finite, must survive the shortest
// round-trip text unchanged, and must draw as a chart. Read in pieces through
// a tiny block, the text must give the same points or the same error.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli/csv.h"
#include "cli/line_reader.h"
#include "cli/number_format.h"
#include "cli/points_input.h"
#include "cli/svg_chart.h"
#include "tests/common/same_bits.h"

namespace {

using namespace quorvel::cli;

void check_round_trip(double value) {
  const std::string text = format_double(value);
  const NumberReading back = read_number(text);
  if (back.kind != NumberReading::Kind::Number ||
      std::memcmp(&back.value, &value, sizeof value) != 0)
    std::abort();
}

bool same_bits(const std::vector<quorvel::Point>& a, const std::vector<quorvel::Point>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const quorvel::Point& p, const quorvel::Point& q) {
    return quorvel::test::same_bits(p.x, q.x) && quorvel::test::same_bits(p.y, q.y);
  });
}

// The text as a stream that hands out a few bytes at a time into a tiny
// block: every line crosses block ends and makes the block grow.
PointRows read_in_pieces(std::string_view text, FlagColumn flags, size_t piece) {
  size_t at = 0;
  LineReader lines(
      [&](char* buffer, size_t size) {
        const size_t n = std::min({size, piece, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
      },
      0, 4);
  return read_point_rows(lines, {flags, std::nullopt});
}

// The same outcome from the text in memory and in pieces.
void compare_pieces(std::string_view text, FlagColumn flags, const PointRows* whole,
                    const InputError* error) {
  const size_t piece = text.empty() ? 1 : static_cast<unsigned char>(text[0]) % 7 + 1;
  try {
    const PointRows pieces = read_in_pieces(text, flags, piece);
    if (!whole || !same_bits(pieces.points, whole->points) ||
        !same_bits(pieces.left_out, whole->left_out) || pieces.last_line != whole->last_line ||
        pieces.has_header != whole->has_header)
      std::abort();
  } catch (const InputError& e) {
    if (!error || e.line() != error->line() || e.field() != error->field() ||
        std::strcmp(e.what(), error->what()) != 0)
      std::abort();
  }
}

void read_as(std::string_view text, FlagColumn flags) {
  PointRows rows;
  try {
    rows = read_point_rows(text, flags);
  } catch (const InputError& e) {
    compare_pieces(text, flags, nullptr, &e);
    if (e.line() < 1 || e.field() < 0 || (e.field() == 0 && e.line() != 1)) std::abort();
    return;
  }
  compare_pieces(text, flags, &rows, nullptr);
  if (flags == FlagColumn::Absent && !rows.left_out.empty()) std::abort();
  if (rows.last_line < 0 || (rows.last_line == 0) != rows.empty()) std::abort();
  for (const std::vector<quorvel::Point>* table : {&rows.points, &rows.left_out}) {
    for (const quorvel::Point& p : *table) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
      check_round_trip(p.x);
      check_round_trip(p.y);
    }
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
