/*
 * Tests the chart from its parts to the whole: step sizes, tick ranges, tick labels and escaped
 * text first, then complete SVG documents. The documents are checked as strings, by searching for
 * fragments, counting characters or pulling out text elements with a regular expression. Those
 * checks therefore depend on the exact attribute order and number format of the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "cli/svg_chart.h"

namespace quorvel::cli {
namespace {

struct StepCase {
  long double span;
  long double step;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << static_cast<double>(c.span); }

class RoundStep : public testing::TestWithParam<StepCase> {};

TEST_P(RoundStep, IsOneTwoOrFiveTimesAPowerOfTen) {
  // Both sides are narrowed to double and may differ by a few units in the last place, since a
  // computed power of ten need not be exact.
  EXPECT_DOUBLE_EQ(static_cast<double>(round_step(GetParam().span, 10)),
                   static_cast<double>(GetParam().step));
}

// In these cases the step is the smallest round number that is at least a tenth of the span: 11
// needs 1.1 and gets 2, 30 needs 3 and gets 5. A span of 0 has no such step and gets 1.
INSTANTIATE_TEST_SUITE_P(Spans, RoundStep,
                         testing::Values(StepCase{100, 10}, StepCase{10, 1}, StepCase{11, 2},
                                         StepCase{30, 5}, StepCase{0.07L, 0.01L},
                                         StepCase{2.5e-7L, 5e-8L}, StepCase{1.7e308L, 2e307L},
                                         StepCase{0, 1}));

TEST(TicksCovering, SpansTheDataWithWholeSteps) {
  const AxisTicks ticks = ticks_covering(-3.2L, 47.5L, 10);
  // Ticks are whole multiples of the step. The span of 50.7 asks for at least 5.07, so the step is
  // 10, and indices -1 to 5 reach from -10 to 50 around the data.
  EXPECT_EQ(ticks.first_index, -1);
  EXPECT_EQ(ticks.last_index, 5);
  EXPECT_EQ(static_cast<double>(ticks.low()), -10);
  EXPECT_EQ(static_cast<double>(ticks.high()), 50);
  // a span of no width still gets an interval
  const AxisTicks flat = ticks_covering(20, 20, 5);
  EXPECT_LT(flat.first_index, flat.last_index);
}

// The step tells how fine a label must be: -1e-17 at a step of 0.1 is leftover rounding and reads
// as 0.
struct LabelCase {
  long double value, step;
  const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.label; }

class TickLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(TickLabel, ShowsTheRoundValue) {
  EXPECT_EQ(tick_label(GetParam().value, GetParam().step), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TickLabel,
    testing::Values(LabelCase{20, 10, "20"}, LabelCase{-20, 10, "-20"}, LabelCase{0.3L, 0.1L, "0.3"},
                    LabelCase{2.5L, 0.5L, "2.5"}, LabelCase{-1e-17L, 0.1L, "0"},  // no "-0"
                    LabelCase{3e-7L, 1e-7L, "3e-07"}, LabelCase{2e20L, 1e20L, "2e+20"},
                    LabelCase{1.5e20L, 5e19L, "1.5e+20"}));

// Bytes that are not valid UTF-8 become U+FFFD, while a control character XML forbids becomes a
// question mark. The encoded surrogate gives three replacements, one for each of its bytes.
TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  EXPECT_EQ(xml_text("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
  EXPECT_EQ(xml_text("Gr\xC3\xB6\xC3\x9F" "e"), "Gr\xC3\xB6\xC3\x9F" "e");  // valid UTF-8 stays
  EXPECT_EQ(xml_text("\xFF" "a\x01"), "\xEF\xBF\xBD" "a?");
  EXPECT_EQ(xml_text("\xC3"), "\xEF\xBF\xBD");              // cut short
  EXPECT_EQ(xml_text("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
}

TEST(RenderSvg, UsesOneScaleForBothAxes) {
  Chart chart;
  chart.title = "T & <t>";
  const std::vector<Point> points{{0.5, 0.5}, {9.5, 4.5}};
  chart.points = points;
  chart.outlines.push_back({"hull polygon", {{0.5, 0.5}, {9.5, 4.5}, {0.5, 0.5}}, true});
  const std::string svg = render_svg(chart);
  // x runs 0..10 and y 0..5 in steps of 1: the frame is twice as wide as high
  EXPECT_NE(svg.find("width=\"600.00\" height=\"300.00\" fill=\"none\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>T &amp; &lt;t&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find(">hull polygon</text>"), std::string::npos);
  EXPECT_NE(svg.find(">points</text>"), std::string::npos);
}

TEST(RenderSvg, StaysFiniteAtTheEndsOfTheDoubleRange) {
  // Scaling can leave infinities and NaNs in a result; they are not drawn,
  // and the spans between the largest doubles must not overflow.
  Chart chart;
  // The corners lie 3.4e308 apart, while the largest double is about 1.8e308, so the difference
  // does not fit in a double.
  chart.outlines.push_back(
      {"edge", {{1.7e308, 1.7e308}, {-1.7e308, -1.7e308}, {INFINITY, 0}, {NAN, 1}}, true});
  const std::vector<Point> points{{1.7e308, -1.7e308}};
  chart.points = points;
  const std::string svg = render_svg(chart);
  // The search runs over the whole document, so no name in this chart may contain these letters.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// The text elements of a chart with their position, anchor and content.
struct Label {
  double x, y;
  std::string anchor, text;
};

std::vector<Label> labels_of(const std::string& svg) {
  // The anchor is optional but must directly follow x and y; if it moves, it is read as empty and
  // the labels can no longer be sorted by it.
  static const std::regex text_element(
      "<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" ?(?:text-anchor=\"(\\w+)\")?[^>]*>([^<]*)</text>");
  std::vector<Label> labels;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text_element); it != std::sregex_iterator(); ++it)
    labels.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3], (*it)[4]});
  return labels;
}

// A generous width for text at 12 px: wider than any common font's digits.
double width_of(const std::string& text) { return 7.7 * static_cast<double>(text.size()); }

struct MagnitudeCase {
  const char* name;
  std::vector<Point> points;
};

void PrintTo(const MagnitudeCase& c, std::ostream* out) { *out << c.name; }

class TickLabels : public testing::TestWithParam<MagnitudeCase> {};

// Neighbouring x tick labels keep apart, the y title stands left of every y
// tick label, and the title fits the page, at any magnitude.
TEST_P(TickLabels, NeverOverlap) {
  Chart chart;
  chart.title = std::string(200, 'T');
  chart.points = GetParam().points;
  const std::string svg = render_svg(chart);
  const std::vector<Label> labels = labels_of(svg);
  std::vector<Label> x_ticks, y_ticks;
  double x_tick_row = 0, y_title = 0, title_width = 0;
  // The anchor sorts the labels: end for y ticks, middle for x ticks. Axis names and the page
  // title are taken out by their text, the title by its leading Ts because it may be shortened.
  for (const Label& l : labels) {
    if (l.anchor == "end") y_ticks.push_back(l);
    if (l.text == "y") y_title = l.x;
    // The size is in bytes, so an ellipsis counts as three characters and the estimate errs on the
    // wide side.
    if (l.text.rfind("TTT", 0) == 0) title_width = 10.0 * static_cast<double>(l.text.size());
    if (l.anchor == "middle" && l.text != "x" && l.text != "y" && l.text.rfind("TTT", 0) != 0) {
      x_ticks.push_back(l);
      x_tick_row = l.y;
    }
  }
  ASSERT_GE(x_ticks.size(), 2u) << svg;
  for (size_t i = 1; i < x_ticks.size(); ++i) {
    // All x labels must share one row; staggering them would not count as keeping them apart.
    EXPECT_EQ(x_ticks[i].y, x_tick_row);
    // Centred labels meet at half their widths. Two labels of three characters are each taken as
    // 23.1 wide and so need 27.1 between their centres.
    EXPECT_GE(x_ticks[i].x - x_ticks[i - 1].x,
              (width_of(x_ticks[i].text) + width_of(x_ticks[i - 1].text)) / 2 + 4)
        << x_ticks[i - 1].text << " | " << x_ticks[i].text;
  }
  // An end-anchored label stretches left from its x, so its left edge is x minus its width.
  for (const Label& l : y_ticks) EXPECT_LT(y_title + 4, l.x - width_of(l.text)) << l.text;
  // The match holds iterators into svg, which outlives it; the temporary regular expression is not
  // needed after the search.
  const std::smatch width = [&] {
    std::smatch m;
    std::regex_search(svg, m, std::regex("<svg [^>]*width=\"([0-9.]+)\""));
    return m;
  }();
  EXPECT_LE(title_width, std::stod(width[1]));
}

// The hard cases are values that share many leading digits, where a label must be long to differ
// from its neighbour, and the last one, where both x values are equal and the span is zero.
INSTANTIATE_TEST_SUITE_P(
    Charts, TickLabels,
    testing::Values(
        MagnitudeCase{"units", {{0, 0}, {7, 3}}},
        MagnitudeCase{"tiny", {{1e-300, 2e-300}, {3.3e-300, -4e-300}}},
        MagnitudeCase{"huge", {{-1.5e300, 1e300}, {1.7e300, -1e299}}},
        MagnitudeCase{"huge_with_ten_digits_in_common", {{1e300, 1e300}, {1.0000000001e300, 1.0000000001e300}}},
        MagnitudeCase{"small_with_digits_in_common", {{1.2345678e-200, 5}, {1.2345679e-200, 5}}},
        MagnitudeCase{"large_offset", {{123456789012, -987654321098}, {123456789013, -987654321097}}},
        MagnitudeCase{"huge_x_small_y", {{5.5555555555555555e23, -4}, {5.5555555555555555e23, 0}}}),
    [](const testing::TestParamInfo<MagnitudeCase>& info) { return std::string(info.param.name); });

TEST(RenderSvg, DrawsEachSeriesAsOneElement) {
  std::vector<Point> points, left_out;
  for (int i = 0; i < 5000; ++i) {
    // 7919 and 5000 have no common factor, so the y values run through all 5000 steps without a
    // repeat.
    points.push_back({i * 0.001, (i * 7919 % 5000) * 0.001});
    left_out.push_back({i * 0.002, 1.0});
  }
  Chart chart;
  chart.points = points;
  chart.left_out = left_out;
  chart.outlines.push_back({"hull polygon", {{0, 0}, {5, 5}, {0, 0}}, true});
  const std::string svg = render_svg(chart);
  // One element per point would give thousands of opening brackets.
  EXPECT_LT(std::count(svg.begin(), svg.end(), '<'), 160);  // frame, ticks, legend and a few paths
  size_t dots = 0;
  // Each dot is a zero-length horizontal stroke in the path. The count must match exactly, so the
  // left-out points have to be drawn in another way.
  for (size_t at = svg.find("h0"); at != std::string::npos; at = svg.find("h0", at + 1)) ++dots;
  EXPECT_EQ(dots, points.size());
}

TEST(RenderSvg, ShortensALongTitleAndKeepsItWhole) {
  Chart chart;
  // The title passes the visible limit within the run of a's, so the two-byte letter near the end
  // survives only in the title element.
  chart.title = "Convex hull of " + std::string(300, 'a') + "\xC3\xA9.csv";
  const std::string svg = render_svg(chart);
  EXPECT_NE(svg.find("<title>" + chart.title + "</title>"), std::string::npos);
  EXPECT_NE(svg.find("aaa\xE2\x80\xA6</text>"), std::string::npos);  // cut with an ellipsis
}

}  // namespace
}  // namespace quorvel::cli
