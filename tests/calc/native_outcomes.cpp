// The native build's answers to fixture cases, bit for bit, for the Calc
// suite to compare Calc's with: for each case of the files named on the
// command line (the shared fixtures' format, tests/common/fixtures.h),
//   case NAME
//   rows N            then N lines "x y", each element its 16 hex digits
//                     of the double's bits, or "-" for an empty element
//   empty             the empty answer (skip mode)
//   error N           a failure: the macro error's number
// The calls are made as the core's fixture suite makes them. With
// --help-texts it prints instead the help every host shows of the functions
// (worksheet/function_help.h), one line a function or an argument:
//   function<TAB>NAME<TAB>DESCRIPTION     argument<TAB>NAME<TAB>DESCRIPTION
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "tests/common/fixtures.h"
#include "tests/worksheet/core/cells.h"
#include "worksheet/cell_ops.h"
#include "worksheet/function_help.h"
#include "worksheet/functions.h"
#include "worksheet/macro_errors.h"

namespace quorvel {
namespace {

using worksheet::Cell;
using worksheet::ResultTable;

std::optional<ResultTable> answer(const fixtures::Case& c) {
  switch (c.function) {
    case fixtures::Function::Quorvel: {
      test::PointCells cells(c.points);
      const Cell order = c.order ? Cell::of(*c.order) : Cell::missing();
      const Cell ratio = c.ratio ? Cell::of(*c.ratio) : Cell::missing();
      return worksheet::quorvel(static_cast<int32_t>(c.points.size()), cells, static_cast<test::PointCells*>(nullptr),
                                order, ratio, worksheet::no_host_rules());
    }
    case fixtures::Function::Blended: {
      int32_t order = c.order.value_or(0);
      return worksheet::blended(worksheet::PointGrid(c.points), order);
    }
    case fixtures::Function::Distance:
      return worksheet::distance(worksheet::PointGrid(c.points), c.ratio.value_or(0));
  }
  return std::nullopt;
}

void print_element(worksheet::Quantity value) {
  if (value.empty()) {
    std::fputs("-", stdout);
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &value.value, sizeof bits);
  std::printf("%016" PRIx64, bits);
}

void print_outcome(const fixtures::Case& c) {
  std::printf("case %s\n", c.name.c_str());
  try {
    const std::optional<ResultTable> result = answer(c);
    if (!result) {
      std::puts("empty");
      return;
    }
    std::printf("rows %d\n", result->rows());
    for (int32_t r = 1; r <= result->rows(); ++r) {
      print_element(result->get(r, 1));
      std::fputs(" ", stdout);
      print_element(result->get(r, 2));
      std::fputs("\n", stdout);
    }
  } catch (const Error& e) {
    std::printf("error %d\n", worksheet::macro_error(e.kind()).number);
  }
}

// The texts are ASCII.
std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

void print_help_texts() {
  for (const worksheet::FunctionHelp& function : worksheet::function_help) {
    std::printf("function\t%s\t%s\n", narrow(function.name).c_str(), narrow(function.help).c_str());
    for (const worksheet::ArgumentHelp& argument : function.arguments)
      std::printf("argument\t%s\t%s\n", narrow(argument.name).c_str(), narrow(argument.help).c_str());
  }
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help-texts") == 0) {
    quorvel::print_help_texts();
    return 0;
  }
  try {
    for (int i = 1; i < argc; ++i)
      for (const quorvel::fixtures::Case& c : quorvel::fixtures::load(argv[i])) quorvel::print_outcome(c);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "native_outcomes: %s\n", e.what());
    return 1;
  }
  return 0;
}
