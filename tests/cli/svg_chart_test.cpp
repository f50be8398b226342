#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
  EXPECT_DOUBLE_EQ(static_cast<double>(round_step(GetParam().span, 10)),
                   static_cast<double>(GetParam().step));
}

INSTANTIATE_TEST_SUITE_P(Spans, RoundStep,
                         testing::Values(StepCase{100, 10}, StepCase{10, 1}, StepCase{11, 2},
                                         StepCase{30, 5}, StepCase{0.07L, 0.01L},
                                         StepCase{2.5e-7L, 5e-8L}, StepCase{1.7e308L, 2e307L},
                                         StepCase{0, 1}));

TEST(TicksCovering, SpansTheDataWithWholeSteps) {
  const AxisTicks ticks = ticks_covering(-3.2L, 47.5L, 10);
  EXPECT_EQ(ticks.first_index, -1);
  EXPECT_EQ(ticks.last_index, 5);
  EXPECT_EQ(static_cast<double>(ticks.low()), -10);
  EXPECT_EQ(static_cast<double>(ticks.high()), 50);
  // a span of no width still gets an interval
  const AxisTicks flat = ticks_covering(20, 20, 5);
  EXPECT_LT(flat.first_index, flat.last_index);
}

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
  chart.outlines.push_back(
      {"edge", {{1.7e308, 1.7e308}, {-1.7e308, -1.7e308}, {INFINITY, 0}, {NAN, 1}}, true});
  const std::vector<Point> points{{1.7e308, -1.7e308}};
  chart.points = points;
  const std::string svg = render_svg(chart);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::cli
