// Reading a Range as one block: Resize(rows, columns), then the block's
// Value, one read per argument, and the cell-by-cell reads wherever the
// Range cannot answer so. Either way a call gives the same bits, the same
// element types and the same errors as the same cells in an array.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "automation/host_error.h"
#include "tests/worksheet/range_double.h"
#include "tests/worksheet/support.h"
#include "worksheet/macro_errors.h"
#include "worksheet/ole/functions.h"

namespace quorvel::test {
namespace {

using automation::ComRef;
using automation::HostError;

const std::vector<Point> square_with_centre = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};
// Its hull, clockwise from the leftmost point.
const std::vector<Point> hull_of_square = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};

// What a call gave, in a form that compares exactly: the element types and
// bits of its result, or its error.
std::string outcome(const std::function<Variant()>& call) {
  try {
    const Variant result = call();
    if (result.type() == VT_EMPTY) return "empty";
    std::string text;
    for (const std::vector<Variant>& row : result_elements(result.get())) {
      for (const Variant& element : row) {
        uint64_t bits = 0;
        if (element.type() == VT_R8 || element.type() == VT_DATE)
          std::memcpy(&bits, &V_R8(&element.get()), sizeof bits);
        text += std::to_string(element.type()) + ":" + std::to_string(bits) + " ";
      }
      text += "/ ";
    }
    return text;
  } catch (const Error& e) {
    return "error " + std::to_string(worksheet::macro_error(e.kind()).number);
  } catch (const HostError& e) {
    return "host error " + std::to_string(static_cast<unsigned long>(e.hresult()));
  }
}

enum class Read { Block, CellByCell };

// The three functions on one table of cells, as a Range (read either way)
// or as an array of VARIANT; each gives its outcome.
struct Calls {
  std::string quorvel, blended, distance;
  bool operator==(const Calls&) const = default;
};
void PrintTo(const Calls& c, std::ostream* out) {
  *out << "Quorvel " << c.quorvel << "\nBlended " << c.blended << "\ndistance " << c.distance;
}

using Cells = std::vector<std::vector<Variant>>;  // rows of (x, y)

Cells cells_of(const std::vector<Point>& points) {
  Cells cells;
  for (const Point& p : points) {
    cells.emplace_back();
    cells.back().push_back(Variant::from_double(p.x));
    cells.back().push_back(Variant::from_double(p.y));
  }
  return cells;
}

ComRef<RangeDouble> range_of(const Cells& cells, Read read) {
  ComRef<RangeDouble> range = RangeDouble::create(static_cast<int32_t>(cells.size()));
  for (size_t r = 0; r < cells.size(); ++r)
    for (size_t c = 0; c < 2; ++c)
      range->set(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1), cells[r][c]);
  range->serve_blocks(read == Read::Block);
  return range;
}

Calls through(Variant& argument) {
  Calls calls;
  calls.quorvel = outcome([&] {
    Variant selection = Variant::missing(), order = Variant::missing(), ratio = Variant::missing();
    return run_quorvel(argument, selection, order, ratio);
  });
  calls.blended = outcome([&] {
    LONG order = 1;
    return run_blended(argument, order);
  });
  calls.distance = outcome([&] { return run_distance(argument, 0.5); });
  return calls;
}

Calls through_range(const Cells& cells, Read read) {
  ComRef<RangeDouble> range = range_of(cells, read);
  Variant argument = range->argument();
  Calls calls = through(argument);
  if (read == Read::Block) {
    EXPECT_EQ(range->total_reads(), 0) << "a cell read by its own call";
    EXPECT_EQ(range->block_value_reads(), 3) << "one block per call";
  }
  return calls;
}

Calls through_array(const Cells& cells) {
  Variant argument = array_of(VT_VARIANT, {1, static_cast<int32_t>(cells.size())}, {1, 2},
                              [&](int32_t r, int32_t c) { return cells[r - 1][c - 1]; });
  return through(argument);
}

class BlockReadTest : public WorksheetTest {};

TEST_F(BlockReadTest, EachArgumentIsOneBlockAndTheCallsDoNotGrowWithTheRows) {
  int calls_for_rows[2] = {0, 0};
  for (int size = 0; size < 2; ++size) {
    std::vector<Point> points = square_with_centre;
    for (int i = 0; i < size * 500; ++i) points.push_back({1, 1});
    const int32_t n = static_cast<int32_t>(points.size());
    ComRef<RangeDouble> xy = RangeDouble::with_points(points);
    ComRef<RangeDouble> flags = RangeDouble::create(n);
    for (int32_t i = 1; i <= n; ++i) flags->set(i, 1, Variant::from_bool(true));
    xy->serve_blocks(true);
    flags->serve_blocks(true);
    Variant xy_argument = xy->argument(), flags_argument = flags->argument();
    Variant order = Variant::missing(), ratio = Variant::missing();
    const Variant result = run_quorvel(xy_argument, flags_argument, order, ratio);
    EXPECT_TRUE(same_bits(hull_of_square, result_points(result.get())));
    EXPECT_EQ(xy->resize_calls(), 1);
    EXPECT_EQ(xy->block_value_reads(), 1);
    EXPECT_EQ(xy->last_resize(), std::make_pair(n, 2));
    EXPECT_EQ(flags->resize_calls(), 1);
    EXPECT_EQ(flags->last_resize(), std::make_pair(n, 1));
    EXPECT_EQ(xy->total_reads() + flags->total_reads(), 0);
    EXPECT_EQ(xy->live_helpers() + flags->live_helpers(), 0);
    calls_for_rows[size] = xy->host_calls() + flags->host_calls();
  }
  EXPECT_EQ(calls_for_rows[0], calls_for_rows[1]);
  EXPECT_LE(calls_for_rows[0], 12);
}

// Where the Range cannot answer with the block, every cell is read by its
// own call, as an object that is not Excel's is read.
enum class NoBlock { NoResize, ResizeFails, ValueFails, WrongShape };

class Fallback : public BlockReadTest, public ::testing::WithParamInterface<NoBlock> {};

TEST_P(Fallback, ReadsCellByCellWithTheSameResults) {
  const Cells cells = cells_of(square_with_centre);
  ComRef<RangeDouble> range = range_of(cells, Read::Block);
  switch (GetParam()) {
    case NoBlock::NoResize: range->serve_blocks(false); break;
    case NoBlock::ResizeFails: range->fail_resize(E_FAIL, L"no"); break;
    case NoBlock::ValueFails: range->fail_block_value(E_FAIL, L"no"); break;
    case NoBlock::WrongShape: range->answer_blocks_transposed(true); break;
  }
  Variant argument = range->argument();
  EXPECT_EQ(through(argument), through_array(cells));
  // Quorvel reads 2 cells per point, Blended 8 per output row, distance 4
  // per vertex: 10 + 8 * 8 + 16.
  EXPECT_EQ(range->total_reads(), 10 + 64 + 16);
  EXPECT_EQ(range->live_helpers(), 0);
}

std::string no_block_name(const ::testing::TestParamInfo<NoBlock>& info) {
  switch (info.param) {
    case NoBlock::NoResize: return "no_resize";
    case NoBlock::ResizeFails: return "resize_fails";
    case NoBlock::ValueFails: return "value_fails";
    case NoBlock::WrongShape: return "wrong_shape";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Ranges, Fallback,
                         ::testing::Values(NoBlock::NoResize, NoBlock::ResizeFails,
                                           NoBlock::ValueFails, NoBlock::WrongShape),
                         no_block_name);

// Cell values of every kind, in the block and cell by cell and in an array:
// the same results, element types and errors.
struct Value {
  const char* name;
  std::function<Variant()> make;
};

class InTheBlock : public BlockReadTest, public ::testing::WithParamInterface<Value> {};

TEST_P(InTheBlock, ACellValueCountsAsItDoesCellByCell) {
  Cells cells = cells_of(square_with_centre);
  cells[1][0] = GetParam().make();  // x of the second point
  const Calls expected = through_array(cells);
  EXPECT_EQ(through_range(cells, Read::Block), expected);
  EXPECT_EQ(through_range(cells, Read::CellByCell), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, InTheBlock,
    ::testing::Values(Value{"number", [] { return Variant::from_double(2.5); }},
                      Value{"empty", [] { return Variant(); }},
                      Value{"null", [] { return null_value(); }},
                      Value{"date", [] { return from_date(3.25); }},
                      Value{"currency", [] { return from_currency(31250); }},
                      Value{"text_number", [] { return from_string(L"2.5"); }},
                      Value{"text", [] { return from_string(L"two"); }},
                      Value{"boolean", [] { return Variant::from_bool(true); }},
                      Value{"error_value", [] { return worksheet_error(2042); }},
                      Value{"null_reference", [] { return null_reference(VT_R8); }}),
    [](const ::testing::TestParamInfo<Value>& info) { return std::string(info.param.name); });

TEST_F(BlockReadTest, BlocksReachBelowAndRightOfTheRange) {
  // A one-column range of points takes y from the column to its right, and
  // a selection shorter than the points is read on below its last row.
  ComRef<RangeDouble> xy = RangeDouble::with_points(square_with_centre);
  ComRef<RangeDouble> flags = RangeDouble::create(2);
  for (int32_t i = 1; i <= 5; ++i) flags->set(i, 1, Variant::from_bool(i != 3));
  for (const Read read : {Read::Block, Read::CellByCell}) {
    xy->serve_blocks(read == Read::Block);
    flags->serve_blocks(read == Read::Block);
    Variant xy_argument = xy->argument(), flags_argument = flags->argument();
    Variant order = Variant::missing(), ratio = Variant::missing();
    const Variant result = run_quorvel(xy_argument, flags_argument, order, ratio);
    // Without (2, 2): the triangle of the other corners.
    EXPECT_TRUE(same_bits({{0, 0}, {0, 2}, {2, 0}, {0, 0}}, result_points(result.get())))
        << (read == Read::Block ? "block" : "cell by cell");
  }
  EXPECT_EQ(flags->last_resize(), std::make_pair(5, 1));
}

TEST_F(BlockReadTest, OneByOneBlockIsASingleValue) {
  ComRef<RangeDouble> xy = RangeDouble::with_points({{3, 4}});
  ComRef<RangeDouble> flags = RangeDouble::create(1);
  flags->set(1, 1, Variant::from_bool(true));
  xy->serve_blocks(true);
  flags->serve_blocks(true);
  Variant xy_argument = xy->argument(), flags_argument = flags->argument();
  Variant order = Variant::missing(), ratio = Variant::missing();
  const Variant result = run_quorvel(xy_argument, flags_argument, order, ratio);
  EXPECT_TRUE(same_bits({{3, 4}, {3, 4}}, result_points(result.get())));
  EXPECT_EQ(flags->block_value_reads(), 1);
  EXPECT_EQ(flags->total_reads() + xy->total_reads(), 0);
}

TEST_F(BlockReadTest, ACellThatFailsFailsTheCallAsCellByCell) {
  // The cell makes the block's Value fail; the cell-by-cell reads that
  // follow meet it at the same point and end with the host's error.
  const Cells cells = cells_of(square_with_centre);
  Calls calls[2];
  for (const Read read : {Read::Block, Read::CellByCell}) {
    ComRef<RangeDouble> range = range_of(cells, read);
    range->fail_cell(3, 2, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 1004), L"no");
    Variant argument = range->argument();
    calls[read == Read::Block] = through(argument);
    EXPECT_EQ(range->reads(4, 1), 0) << "read on past the failure";
  }
  EXPECT_EQ(calls[0], calls[1]);
  EXPECT_EQ(calls[0].quorvel, "host error " + std::to_string(0x800A03ECul));
}

}  // namespace
}  // namespace quorvel::test
