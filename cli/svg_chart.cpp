#include "cli/svg_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvel::cli {
namespace {

// Layout in pixels. The longer axis of the data gets the full plot size, the
// other one as much as the equal scale gives it.
constexpr long double plot_size = 600;
constexpr long double margin_left = 80;
constexpr long double margin_top = 56;
constexpr long double margin_bottom = 56;
constexpr long double legend_width = 200;
constexpr long double legend_row = 22;
constexpr int wanted_intervals = 10;
// Text widths are estimated, as the viewer's font is unknown: a digit at
// 12 px is 6.7 px in Helvetica and 7.6 px in DejaVu Sans, the usual
// fallback; bold at 16 px.
constexpr long double char_width = 7.7;
constexpr long double title_char_width = 10;
constexpr long double label_gap = 12;  // between neighbouring x tick labels

struct SeriesStyle {
  const char* colour;
  const char* dash;  // empty: solid
};

// Spreadsheet-like colours, readable on white and on paper in grey.
constexpr SeriesStyle outline_styles[] = {
    {"#c00000", ""}, {"#ed7d31", ""}, {"#2e8b3e", "7 4"}, {"#7030a0", "2 3"}, {"#0070c0", "9 3 2 3"}};
constexpr const char* point_colour = "#4472c4";
constexpr const char* left_out_colour = "#9a9a9a";

const SeriesStyle& style_of(size_t index) {
  return outline_styles[index % (sizeof outline_styles / sizeof outline_styles[0])];
}

std::string px(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2Lf", value);
  return text;
}

struct Bounds {
  long double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  void add(const Point& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // cannot be drawn
    min_x = std::min<long double>(min_x, p.x);
    max_x = std::max<long double>(max_x, p.x);
    min_y = std::min<long double>(min_y, p.y);
    max_y = std::max<long double>(max_y, p.y);
  }
  bool empty() const { return min_x > max_x; }
};

Bounds bounds_of(const Chart& chart) {
  Bounds bounds;
  for (const Point& p : chart.points) bounds.add(p);
  for (const Point& p : chart.left_out) bounds.add(p);
  for (const ChartOutline& outline : chart.outlines)
    for (const Point& p : outline.rows) bounds.add(p);
  if (bounds.empty()) bounds = {0, 1, 0, 1};
  return bounds;
}

// Characters of UTF-8 text: the bytes that start one.
size_t characters(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

long double text_width(std::string_view text) { return char_width * characters(text); }

// The widest label of an axis's ticks.
long double widest_label(const AxisTicks& ticks) {
  long double widest = 0;
  for (int64_t k = ticks.first_index; k <= ticks.last_index; ++k)
    widest = std::max(widest, text_width(tick_label(ticks.step * static_cast<long double>(k), ticks.step)));
  return widest;
}

// Maps data coordinates to the page: x to the right, y up, one scale.
// Long double keeps spans of doubles near the range limits finite.
struct Frame {
  AxisTicks x_ticks, y_ticks;
  long double scale;  // pixels per unit on both axes
  long double left = margin_left;  // room for the y tick labels and the axis title
  long double width() const { return (x_ticks.high() - x_ticks.low()) * scale; }
  long double height() const { return (y_ticks.high() - y_ticks.low()) * scale; }
  long double page_x(long double x) const { return left + (x - x_ticks.low()) * scale; }
  long double page_y(long double y) const { return margin_top + (y_ticks.high() - y) * scale; }
};

// The frame with the most ticks, up to wanted_intervals over the longer
// axis, whose x tick labels keep apart: labels of many digits (values near
// 1e300 that differ in the tenth digit) get fewer ticks.
Frame frame_for(const Bounds& b) {
  long double span = std::max(b.max_x - b.min_x, b.max_y - b.min_y);
  const long double magnitude =
      std::max({std::fabs(b.min_x), std::fabs(b.max_x), std::fabs(b.min_y), std::fabs(b.max_y)});
  if (span == 0) span = magnitude > 0 ? magnitude / 5 : 1;  // a single spot: show its neighbourhood
  // Ticks are counted in 64 bits and labelled with at most 17 digits: a span
  // far below the data's magnitude (doubles a few units apart near 1e24)
  // widens to one those can tell apart.
  span = std::max(span, magnitude * 1e-15L);
  // The axes end at the ticks next to the data, as a spreadsheet's do; data
  // on or next to such a tick gets one step more, so that it is not hidden
  // by the frame.
  const long double pad = span / 100;
  for (int intervals = wanted_intervals;; --intervals) {
    const long double step = round_step(span, intervals);
    Frame frame{ticks_covering(b.min_x - pad, b.max_x + pad, step),
                ticks_covering(b.min_y - pad, b.max_y + pad, step), 0};
    const long double longest = std::max(frame.x_ticks.high() - frame.x_ticks.low(),
                                         frame.y_ticks.high() - frame.y_ticks.low());
    frame.scale = plot_size / longest;
    frame.left = std::max(margin_left, widest_label(frame.y_ticks) + 40);
    if (intervals == 1 || step * frame.scale >= widest_label(frame.x_ticks) + label_gap) return frame;
  }
}

// `text` cut to at most `most` characters, an ellipsis marking the cut.
std::string shortened(std::string_view text, size_t most) {
  if (characters(text) <= most) return std::string(text);
  size_t kept = 0, end = 0;
  while (end < text.size() && kept + 1 < most) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++kept;
  }
  return std::string(text.substr(0, end)) + "\xE2\x80\xA6";  // U+2026
}

class SvgWriter {
 public:
  void line(long double x1, long double y1, long double x2, long double y2, const char* attributes) {
    out_ += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
            px(y2) + "\" " + attributes + "/>\n";
  }
  void text(long double x, long double y, const std::string& content, const char* attributes) {
    out_ += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" " + attributes + ">" +
            xml_text(content) + "</text>\n";
  }
  void circle(long double x, long double y, long double r) {
    out_ += "<circle cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"" + px(r) + "\"/>\n";
  }
  void raw(const std::string& markup) { out_ += markup; }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

bool drawable(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void draw_grid_and_axes(SvgWriter& svg, const Frame& f) {
  const long double left = f.left, top = margin_top;
  const long double right = left + f.width(), bottom = top + f.height();
  svg.raw("<g class=\"grid\">\n");
  for (int64_t k = f.x_ticks.first_index; k <= f.x_ticks.last_index; ++k) {
    const long double value = f.x_ticks.step * static_cast<long double>(k);
    const long double x = f.page_x(value);
    svg.line(x, top, x, bottom, k == 0 ? "stroke=\"#808080\"" : "stroke=\"#e4e4e4\"");
    svg.line(x, bottom, x, bottom + 5, "stroke=\"#000\"");
    svg.text(x, bottom + 19, tick_label(value, f.x_ticks.step), "text-anchor=\"middle\"");
  }
  for (int64_t k = f.y_ticks.first_index; k <= f.y_ticks.last_index; ++k) {
    const long double value = f.y_ticks.step * static_cast<long double>(k);
    const long double y = f.page_y(value);
    svg.line(left, y, right, y, k == 0 ? "stroke=\"#808080\"" : "stroke=\"#e4e4e4\"");
    svg.line(left - 5, y, left, y, "stroke=\"#000\"");
    svg.text(left - 8, y + 4, tick_label(value, f.y_ticks.step), "text-anchor=\"end\"");
  }
  svg.raw("</g>\n<rect x=\"" + px(left) + "\" y=\"" + px(top) + "\" width=\"" + px(f.width()) +
          "\" height=\"" + px(f.height()) + "\" fill=\"none\" stroke=\"#000\"/>\n");
  svg.text(left + f.width() / 2, bottom + 42, "x", "text-anchor=\"middle\" font-style=\"italic\"");
  // The y title stands clear of the widest y tick label.
  svg.text(left - 8 - widest_label(f.y_ticks) - 14, top + f.height() / 2, "y",
           "text-anchor=\"middle\" font-style=\"italic\"");
}

// A page coordinate in a path: two decimals, written without printf, as a
// path may hold a million points.
void append_coordinate(std::string& out, long double value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(
      text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 2);
  out.append(text, written.ptr);
}

// Every drawable point as a mark of a few paths in one group: a handful of
// elements for any number of points. A dot is a stroke of no length with
// round caps, as wide as the dot; a ring is a circle of two arcs.
//
// libxml2 (xmllint, rsvg-convert) refuses a document once it holds more than
// 10 MB unparsed behind its cursor, and it drops what it has parsed only
// while reading text near the end of what it has read. So a path holds at
// most path_bytes of data, and a run of spaces follows each: there the
// parser catches up with its input.
enum class Mark { Dot, Ring };
constexpr size_t path_bytes = 256 * 1024;
constexpr size_t catch_up_spaces = 1024;

void draw_marks(SvgWriter& svg, const Frame& f, std::span<const Point> points, Mark mark,
                long double radius, const std::string& attributes) {
  const std::string r = px(radius), diameter = px(2 * radius);
  const std::string ring = "a" + r + "," + r + ",0,1,0," + diameter + ",0a" + r + "," + r + ",0,1,0,-" +
                           diameter + ",0";
  std::string group;
  std::string d;
  const auto end_path = [&] {
    if (d.empty()) return;
    if (group.empty()) group = "<g " + attributes + ">\n";
    group += "<path d=\"" + d + "\"/>\n";
    group.append(catch_up_spaces, ' ');
    group += '\n';
    d.clear();
  };
  for (const Point& p : points) {
    if (!drawable(p)) continue;
    if (d.size() >= path_bytes) end_path();
    d += 'M';
    if (mark == Mark::Dot) {
      append_coordinate(d, f.page_x(p.x));
      d += ',';
      append_coordinate(d, f.page_y(p.y));
      d += "h0";
    } else {
      append_coordinate(d, f.page_x(p.x) - radius);
      d += ',';
      append_coordinate(d, f.page_y(p.y));
      d += ring;
    }
  }
  end_path();
  if (!group.empty()) svg.raw(group + "</g>\n");
}

void draw_outline(SvgWriter& svg, const Frame& f, const ChartOutline& outline,
                  const SeriesStyle& style) {
  std::string coordinates;
  for (const Point& p : outline.rows) {
    if (!drawable(p)) continue;
    if (!coordinates.empty()) coordinates += ' ';
    coordinates += px(f.page_x(p.x)) + "," + px(f.page_y(p.y));
  }
  std::string stroke = std::string("stroke=\"") + style.colour + "\" stroke-width=\"2\"";
  if (*style.dash) stroke += std::string(" stroke-dasharray=\"") + style.dash + "\"";
  svg.raw("<g class=\"outline\">\n<title>" + xml_text(outline.label) + "</title>\n");
  svg.raw("<polyline points=\"" + coordinates + "\" fill=\"none\" " + stroke +
          " stroke-linejoin=\"round\"/>\n");
  if (outline.mark_vertices)
    draw_marks(svg, f, outline.rows, Mark::Ring, 5,
               std::string("fill=\"none\" stroke=\"") + style.colour + "\" stroke-width=\"1.5\"");
  svg.raw("</g>\n");
}

// Points as dots of radius 2.5; left-out rows as rings of that radius.
void draw_points(SvgWriter& svg, const Frame& f, const Chart& chart) {
  draw_marks(svg, f, chart.left_out, Mark::Ring, 2.5,
             std::string("class=\"not-selected\" fill=\"none\" stroke=\"") + left_out_colour + "\"");
  draw_marks(svg, f, chart.points, Mark::Dot, 2.5,
             std::string("class=\"points\" fill=\"none\" stroke=\"") + point_colour +
                 "\" stroke-width=\"5\" stroke-linecap=\"round\"");
}

// Wide enough for the longest label: a legend entry is never cut.
long double legend_width_for(const Chart& chart) {
  long double widest = text_width(chart.points_label);
  for (const ChartOutline& outline : chart.outlines) widest = std::max(widest, text_width(outline.label));
  return std::max(legend_width, 34 + widest + 12);
}

void draw_legend(SvgWriter& svg, const Chart& chart, long double left, long double top) {
  long double y = top + 8;
  const auto entry_label = [&](const std::string& label) {
    svg.text(left + 34, y + 4, label, "");
    y += legend_row;
  };
  svg.raw("<g class=\"legend\">\n");
  svg.raw(std::string("<circle cx=\"") + px(left + 14) + "\" cy=\"" + px(y) + "\" r=\"2.5\" fill=\"" +
          point_colour + "\"/>\n");
  entry_label(chart.points_label);
  if (!chart.left_out.empty()) {
    svg.raw(std::string("<circle cx=\"") + px(left + 14) + "\" cy=\"" + px(y) +
            "\" r=\"2.5\" fill=\"none\" stroke=\"" + left_out_colour + "\"/>\n");
    entry_label("not selected");
  }
  for (size_t i = 0; i < chart.outlines.size(); ++i) {
    const SeriesStyle& style = style_of(i);
    std::string stroke = std::string("stroke=\"") + style.colour + "\" stroke-width=\"2\"";
    if (*style.dash) stroke += std::string(" stroke-dasharray=\"") + style.dash + "\"";
    svg.line(left, y, left + 28, y, stroke.c_str());
    entry_label(chart.outlines[i].label);
  }
  svg.raw("</g>\n");
}

// Appends the UTF-8 sequence starting at text[i] when it is valid, else a
// replacement character; returns the number of bytes consumed.
size_t append_utf8(std::string& out, std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  bool valid = length != 0 && lead <= 0xF4 && i + length <= text.size();
  for (size_t k = 1; valid && k < length; ++k)
    valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
  if (valid && length >= 3) {  // no overlong forms, surrogates or code points past U+10FFFF
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
            !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
  }
  if (!valid) {
    out += "\xEF\xBF\xBD";
    return 1;
  }
  out.append(text.substr(i, length));
  return length;
}

}  // namespace

long double round_step(long double span, int intervals) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const long double rough = span / intervals;
  long double power = std::pow(10.0L, std::floor(std::log10(rough)));
  for (;;) {
    for (const long double multiple : {1.0L, 2.0L, 5.0L}) {
      const long double step = multiple * power;
      if (step * intervals >= span * (1 - 1e-12L)) return step;
    }
    power *= 10;
  }
}

AxisTicks ticks_covering(long double low, long double high, long double step) {
  auto first = static_cast<int64_t>(std::floor(low / step));
  auto last = static_cast<int64_t>(std::ceil(high / step));
  if (last <= first) last = first + 1;
  return {step, first, last};
}

std::string tick_label(long double value, long double step) {
  if (std::fabs(value) < step / 2) return "0";
  const int step_exponent = static_cast<int>(std::floor(std::log10(step) + 1e-9L));
  const int value_exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)) + 1e-9L));
  char text[64];
  if (value_exponent >= 15 || step_exponent <= -6) {
    const int digits = std::clamp(value_exponent - step_exponent, 0, 17);
    std::snprintf(text, sizeof text, "%.*Le", digits, value);
  } else {
    std::snprintf(text, sizeof text, "%.*Lf", std::max(0, -step_exponent), value);
  }
  return text;
}

std::string xml_text(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      i += append_utf8(out, text, i);
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string render_svg(const Chart& chart) {
  const Frame frame = frame_for(bounds_of(chart));
  const size_t legend_entries = 1 + (chart.left_out.empty() ? 0 : 1) + chart.outlines.size();
  const long double width = frame.left + frame.width() + 24 + legend_width_for(chart);
  const long double height =
      margin_top + std::max(frame.height(), legend_row * legend_entries) + margin_bottom;

  SvgWriter svg;
  svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  svg.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) + "\" height=\"" +
          px(height) + "\" viewBox=\"0 0 " + px(width) + " " + px(height) +
          "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n");
  svg.raw("<title>" + xml_text(chart.title) + "</title>\n");
  svg.raw("<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
  // The title over the plot, shortened to the page's width and kept on it;
  // the full title is the document's.
  const std::string title =
      shortened(chart.title, static_cast<size_t>(std::max<long double>((width - 20) / title_char_width, 4)));
  const long double half = title_char_width * characters(title) / 2;
  svg.text(std::clamp(frame.left + frame.width() / 2, half + 10, std::max(half + 10, width - half - 10)), 30,
           title, "text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\"");
  draw_grid_and_axes(svg, frame);
  for (size_t i = 0; i < chart.outlines.size(); ++i)
    draw_outline(svg, frame, chart.outlines[i], style_of(i));
  draw_points(svg, frame, chart);
  draw_legend(svg, chart, frame.left + frame.width() + 24, margin_top);
  svg.raw("</svg>\n");
  return std::move(svg.str());
}

}  // namespace quorvel::cli
