// The shared fixtures through the worksheet functions: every case with its
// points as an array of doubles, an array of VARIANT and a Range (read cell
// by cell, of values and of cell objects, and read as one block), compared
// bit for bit, and error for error, with the rows the native build gives.
#include <gtest/gtest.h>

#include "tests/common/fixtures.h"
#include "worksheet/macro_errors.h"
#include "tests/worksheet/range_double.h"
#include "tests/worksheet/support.h"

namespace quorvel::test {
namespace {

// The last three share one RangeDouble built from the same points in run() and differ just in its
// two switches, so a difference between them comes from how cells are answered or read, not from
// the data.
enum class Representation { DoubleArray, VariantArray, Range, RangeOfCellObjects, RangeReadAsBlock };

const char* name_of(Representation representation) {
  switch (representation) {
    case Representation::DoubleArray: return "double_array";
    case Representation::VariantArray: return "variant_array";
    case Representation::Range: return "range";
    case Representation::RangeOfCellObjects: return "range_of_cell_objects";
    case Representation::RangeReadAsBlock: return "range_read_as_block";
  }
  return "";
}

// An empty VARIANT is recorded as the empty flag instead of as zero rows, and result_points is not
// called on it, since it holds no array to read.
fixtures::Outcome outcome_of(const Variant& result) {
  fixtures::Outcome outcome;
  if (result.type() == VT_EMPTY) outcome.empty = true;
  else outcome.rows = result_points(result.get());
  return outcome;
}

fixtures::Outcome run(const fixtures::Case& c, Representation representation) {
  // Stays null for the two array forms, which turns both read checks below off. It is declared
  // ahead of them because cell_reads keeps a reference to it and must be destroyed first.
  automation::ComRef<RangeDouble> range;
  Variant points;
  switch (representation) {
    case Representation::DoubleArray: points = points_array(c.points, VT_R8); break;
    case Representation::VariantArray: points = points_array(c.points, VT_VARIANT); break;
    case Representation::Range:
    case Representation::RangeOfCellObjects:
    case Representation::RangeReadAsBlock:
      range = RangeDouble::with_points(c.points);
      // Both switches are set for each Range form: a plain Range gets false and false, a block
      // read gets false and true.
      range->answer_cell_objects(representation == Representation::RangeOfCellObjects);
      range->serve_blocks(representation == Representation::RangeReadAsBlock);
      points = range->argument();
      break;
  }
  // The block read replaces every cell read; the other forms read cell by
  // cell.
  struct CellReads {
    const automation::ComRef<RangeDouble>& range;
    bool block;
    // A destructor makes the check on every way out of run(), after a result as well as after a
    // caught error. EXPECT is used because ASSERT returns from its function, which a destructor
    // does not allow.
    ~CellReads() {
      if (range && block) EXPECT_EQ(range->total_reads(), 0);
      if (range && !block) EXPECT_EQ(range->block_value_reads(), 0);
    }
  } cell_reads{range, representation == Representation::RangeReadAsBlock};
  try {
    switch (c.function) {
      case fixtures::Function::Quorvel: {
        // A named variable, because the function writes the flag table it makes into a missing
        // selection.
        Variant selection = Variant::missing();
        Variant order = c.order ? Variant::from_int32(*c.order) : Variant::missing();
        Variant ratio = c.ratio ? Variant::from_double(*c.ratio) : Variant::missing();
        return outcome_of(run_quorvel(points, selection, order, ratio));
      }
      case fixtures::Function::Blended: {
        LONG order = c.order.value_or(0);
        return outcome_of(run_blended(points, order));
      }
      case fixtures::Function::Distance:
        return outcome_of(run_distance(points, c.ratio.value_or(0)));
    }
  } catch (const Error& e) {
    // The host's error number is compared, not the ErrorKind, as the expected rows carry what a
    // macro would see.
    return {{}, false, worksheet::macro_error(e.kind()).number};
  }
  return {};
}

class SharedFixture
    : public WorksheetTest,
      public ::testing::WithParamInterface<std::tuple<fixtures::Case, Representation>> {};

TEST_P(SharedFixture, GivesTheExpectedBits) {
  const auto& [c, representation] = GetParam();
  if (auto diff = fixtures::difference(c, run(c, representation))) FAIL() << *diff;
}

// Each loaded case is crossed with all five representations, so 10 cases make 50 tests.
INSTANTIATE_TEST_SUITE_P(
    Variants, SharedFixture,
    ::testing::Combine(::testing::ValuesIn(fixtures::load_folder(QUORVEL_FIXTURES)),
                       ::testing::Values(Representation::DoubleArray, Representation::VariantArray,
                                         Representation::Range,
                                         Representation::RangeOfCellObjects,
                                         Representation::RangeReadAsBlock)),
    [](const ::testing::TestParamInfo<std::tuple<fixtures::Case, Representation>>& info) {
      // A case called square becomes square_double_array, square_range and so on. Case names must
      // therefore be unique and made of characters that test names allow.
      return std::get<0>(info.param).name + "_" + name_of(std::get<1>(info.param));
    });

}  // namespace
}  // namespace quorvel::test
