/*
 * Checks how a command line becomes an Invocation and how a bad one is refused. Plain tests cover
 * accepted forms: both option spellings, defaults, values that begin with a dash, and help.
 * UsageErrors runs parse_arguments on a table of faulty command lines and looks for a telling part
 * of the UsageError's text. ParseOrder tests parse_order by itself, where a refused text gives no
 * value instead of an exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace quorvel::cli {
namespace {

TEST(ParseArguments, ReadsHullOptionsInEitherSpelling) {
  const Invocation run =
      parse_arguments({"hull", "--select", "--order", "2", "--ratio=1.1", "--svg", "o.svg", "in.csv"});
  EXPECT_EQ(run.command, Command::Hull);
  EXPECT_TRUE(run.select);
  EXPECT_EQ(run.order, 2);
  EXPECT_EQ(run.ratio, 1.1);
  EXPECT_EQ(run.svg_path, "o.svg");
  EXPECT_EQ(run.input, "in.csv");
}

TEST(ParseArguments, DefaultsToStandardInputWithoutOptions) {
  const Invocation run = parse_arguments({"hull"});
  EXPECT_FALSE(run.select);
  EXPECT_FALSE(run.order);
  EXPECT_FALSE(run.ratio);
  EXPECT_FALSE(run.svg_path);
  EXPECT_EQ(run.input, "-");
}

TEST(ParseArguments, TakesOptionValuesThatLookLikeOptions) {
  // The word after --order is taken as its value even with a leading dash, so -1 arrives as a
  // number. A lone - is the input name that stands for standard input, not an option.
  const Invocation run = parse_arguments({"blend", "--order", "-1", "-"});
  EXPECT_EQ(run.order, -1);
  EXPECT_EQ(run.input, "-");
  // The -- ends the options, which lets a file name begin with a dash.
  EXPECT_EQ(parse_arguments({"scale", "--ratio", "-0.5", "--", "-odd.csv"}).input, "-odd.csv");
}

TEST(ParseArguments, RecognisesHelp) {
  EXPECT_TRUE(parse_arguments({"--help"}).help);
  EXPECT_TRUE(parse_arguments({"-h"}).help);
  EXPECT_TRUE(parse_arguments({"hull", "--help"}).help);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* reason;
};

// GoogleTest calls PrintTo to show the parameter; without it a failure would list the struct's raw
// bytes.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, SayWhatIsWrong) {
  try {
    parse_arguments(GetParam().args);
    // By default FAIL returns from the test body and throws nothing, so the handler below sees
    // only what parse_arguments throws.
    FAIL() << "no usage error";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
  }
}

// 2147483648 is one more than the largest int32_t, and 1e999 is beyond the largest double, about
// 1.8e308. The case names become part of the test names, so they must be unique in the suite and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrors,
    testing::Values(
        UsageCase{"nothing", {}, "no command"},
        UsageCase{"unknown_command", {"wrap"}, "unknown command \"wrap\""},
        UsageCase{"blend_without_order", {"blend", "in.csv"}, "blend needs --order"},
        UsageCase{"scale_without_ratio", {"scale"}, "scale needs --ratio"},
        UsageCase{"chart_without_svg", {"chart", "--order", "2"}, "chart needs --svg"},
        UsageCase{"option_of_another_command", {"blend", "--order", "1", "--ratio", "2"},
                  "blend has no option --ratio"},
        UsageCase{"select_for_scale", {"scale", "--ratio", "2", "--select"}, "no option --select"},
        UsageCase{"unknown_option", {"hull", "--colour"}, "no option --colour"},
        UsageCase{"missing_value", {"hull", "--order"}, "--order needs a value"},
        UsageCase{"fractional_order", {"hull", "--order", "2.5"}, "whole number"},
        UsageCase{"order_beyond_32_bits", {"hull", "--order", "2147483648"}, "whole number"},
        UsageCase{"text_ratio", {"hull", "--ratio", "big"}, "finite number"},
        UsageCase{"nan_ratio", {"hull", "--ratio", "nan"}, "finite number"},
        UsageCase{"infinite_ratio", {"hull", "--ratio=1e999"}, "finite number"},
        UsageCase{"repeated_option", {"hull", "--order", "1", "--order", "2"}, "given twice"},
        UsageCase{"two_inputs", {"hull", "a.csv", "b.csv"}, "given twice"},
        UsageCase{"empty_svg_name", {"hull", "--svg="}, "needs a file name"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

struct OrderCase {
  const char* text;
  std::optional<int32_t> order;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseOrder : public testing::TestWithParam<OrderCase> {};

// Compares optionals, so a refused text must give nullopt, which is not equal to an order of 0.
TEST_P(ParseOrder, TakesWholeNumbersOf32Bits) { EXPECT_EQ(parse_order(GetParam().text), GetParam().order); }

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseOrder,
    testing::Values(OrderCase{"0", 0}, OrderCase{"2", 2}, OrderCase{"+3", 3}, OrderCase{"-1", -1},
                    OrderCase{"2147483647", INT32_MAX}, OrderCase{"-2147483648", INT32_MIN},
                    OrderCase{"2147483648", std::nullopt}, OrderCase{"2.0", std::nullopt},
                    OrderCase{"1e3", std::nullopt}, OrderCase{"", std::nullopt},
                    OrderCase{"+-1", std::nullopt}, OrderCase{" 1", std::nullopt},
                    OrderCase{"two", std::nullopt}));

}  // namespace
}  // namespace quorvel::cli
