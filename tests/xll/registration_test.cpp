// What the XLL registers, read back from the host: three worksheet
// functions of the category Quorvel, thread-safe, taking references, with
// help for each function and argument; what Excel refuses, the host refuses
// too, so registering at all shows every string within Excel's limits.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/xll/support.h"

namespace quorvel::test::xll {
namespace {

using namespace quorvel::xll;

struct Expected {
  std::wstring name, type_text, argument_names;
};

const Registration* find(const std::vector<Registration>& all, const std::wstring& name) {
  const auto found = std::find_if(all.begin(), all.end(), [&](const Registration& r) { return r.name == name; });
  return found == all.end() ? nullptr : &*found;
}

size_t count_of(const std::wstring& list) { return std::count(list.begin(), list.end(), L',') + 1; }

TEST(XllRegistrationTest, ThreeFunctionsWithTheirArgumentsAndHelp) {
  const std::vector<Registration> all = host().registrations();
  ASSERT_EQ(all.size(), 3u);
  const Expected expected[] = {
      {L"Quorvel", L"QUUUU$", L"xyRangeArray,condRangeVector,order,ratio"},
      {L"Blended", L"QUU$", L"PolyxyRangeArray,order"},
      {L"distance", L"QUU$", L"PolyxyRangeArray,ratio"},
  };
  for (const Expected& e : expected) {
    const Registration* r = find(all, e.name);
    ASSERT_NE(r, nullptr) << "no registration of " << testing::PrintToString(e.name);
    EXPECT_EQ(r->type_text, e.type_text);
    EXPECT_EQ(r->argument_names, e.argument_names);
    EXPECT_EQ(r->macro_type, 1);
    EXPECT_EQ(r->category, L"Quorvel");
    EXPECT_FALSE(r->help.empty());
    // One help text per argument, then the empty one the Function Wizard
    // may cut short instead of the last argument's.
    ASSERT_EQ(r->argument_help.size(), count_of(e.argument_names) + 1);
    for (size_t i = 0; i + 1 < r->argument_help.size(); ++i) EXPECT_FALSE(r->argument_help[i].empty()) << i;
    EXPECT_TRUE(r->argument_help.back().empty());
  }
  EXPECT_EQ(host().names(), (std::set<std::wstring>{L"Blended", L"Quorvel", L"distance"}));
}

// Each argument's help says whether it may be omitted, and an optional one
// what omitting it means.
TEST(XllRegistrationTest, ArgumentHelpSaysWhatOmittingMeans) {
  const std::vector<Registration> all = host().registrations();
  const std::pair<std::wstring, std::vector<bool>> optional[] = {
      {L"Quorvel", {false, true, true, true}}, {L"Blended", {false, false}}, {L"distance", {false, false}}};
  for (const auto& [name, flags] : optional) {
    const Registration* r = find(all, name);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->argument_help.size(), flags.size());
    for (size_t i = 0; i < flags.size(); ++i) {
      const std::wstring& help = r->argument_help[i];
      if (flags[i]) {
        EXPECT_EQ(help.rfind(L"Optional", 0), 0u) << i;
        EXPECT_NE(help.find(L"Omitted"), std::wstring::npos) << i;
      } else {
        EXPECT_EQ(help.rfind(L"Required", 0), 0u) << i;
      }
    }
  }
}

TEST(XllRegistrationTest, AddInManagerAsksForTheName) {
  const Value name = host().call_export("xlAddInManagerInfo12", Argument(Value::num(1)));
  ASSERT_EQ(name.type, xltypeStr);
  EXPECT_EQ(name.text, L"Quorvel Functions");
  const Value other = host().call_export("xlAddInManagerInfo12", Argument(Value::num(2)));
  EXPECT_EQ(other.type, xltypeErr);
  EXPECT_EQ(other.error, xlerrValue);
}

// The host's own refusals, which the registration test above relies on.
struct Refused {
  std::string name;
  std::wstring procedure, type_text, help;
};
void PrintTo(const Refused& r, std::ostream* out) { *out << r.name; }

class XllRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(XllRefusalTest, HostRefusesWhatExcelRefuses) {
  const Refused& r = GetParam();
  host();  // open
  Argument path(Value::str(xll_path()));
  Argument procedure(Value::str(r.procedure));
  Argument type_text(Value::str(r.type_text));
  Argument name(Value::str(L"Refused"));
  Argument arguments(Value::str(L"a"));
  Argument macro(Value::num(1));
  Argument category(Value::str(L"Quorvel"));
  Argument empty(Value::str(L""));
  Argument help(Value::str(r.help));
  XLOPER12* list[] = {path.get(), procedure.get(), type_text.get(), name.get(), arguments.get(),
                      macro.get(), category.get(), empty.get(), empty.get(), help.get()};
  XLOPER12 result{};
  ASSERT_EQ(host().callback(xlfRegister, 10, list, &result), xlretSuccess);
  EXPECT_EQ(type_of(result), xltypeErr);
  EXPECT_TRUE(find(host().registrations(), L"Refused") == nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    XllRefusals, XllRefusalTest,
    ::testing::Values(Refused{"help_over_255_characters", L"xll_distance", L"QU$", std::wstring(256, L'x')},
                      Refused{"unknown_type_letter", L"xll_distance", L"QZ$", L"help"},
                      Refused{"thread_safe_macro_sheet_function", L"xll_distance", L"QU$#", L"help"},
                      Refused{"procedure_not_exported", L"no_such_export", L"QU$", L"help"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test::xll
