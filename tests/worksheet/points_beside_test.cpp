// Reading a large table beside a box, shared out between threads: the rows
// kept are those a plain serial read keeps, in row order; every cell that
// needs converting is converted on the calling thread, in row order, so the
// first failing cell in row order is the one that fails the read.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "tests/common/bits.h"
#include "windows/meanwhile.h"
#include "worksheet/error.h"
#include "worksheet/functions.h"
#include "worksheet/points_beside.h"

namespace quorvel::worksheet {
namespace {

// Cells of two columns: a plain number, or an odd cell that converts to a
// value or fails (with its row as the error's cause, so the test can tell
// which cell failed).
struct OddCell {
  double value;
  bool fails;
};

class FakeCells {
 public:
  explicit FakeCells(int32_t rows) : plain_(static_cast<size_t>(rows) * 2) {}

  void set(int32_t row, int32_t column, double value) { plain_[index(row, column)] = value; }
  void set_odd(int32_t row, int32_t column, OddCell odd) {
    plain_[index(row, column)].reset();
    odd_[index(row, column)] = odd;
  }

  std::optional<double> plain_number(int32_t row, int32_t column) const { return plain_[index(row, column)]; }
  double to_double(int32_t row, int32_t column) {
    if (const auto plain = plain_[index(row, column)]) return *plain;
    {
      std::lock_guard locked(lock_);
      converted_.push_back({row, column, GetCurrentThreadId()});
    }
    const OddCell& odd = odd_.at(index(row, column));
    if (odd.fails) throw std::runtime_error(std::to_string(row));
    return odd.value;
  }
  bool to_bool_null_as_false(int32_t, int32_t) { return true; }

  struct Conversion {
    int32_t row, column;
    DWORD thread;
  };
  const std::vector<Conversion>& converted() const { return converted_; }

 private:
  static size_t index(int32_t row, int32_t column) { return static_cast<size_t>(row - 1) * 2 + (column - 1); }
  std::vector<std::optional<double>> plain_;
  std::map<size_t, OddCell> odd_;
  std::mutex lock_;
  std::vector<Conversion> converted_;
};
static_assert(BulkCellReader<FakeCells>);

constexpr int32_t rows = 3 * least_rows_to_share + 7;  // odd, and shared out
const Box box{0.1, 0.9, 0.1, 0.9};

std::unique_ptr<FakeCells> uniform_cells() {
  auto cells = std::make_unique<FakeCells>(rows);
  std::mt19937_64 rng(3);
  for (int32_t r = 1; r <= rows; ++r) {
    cells->set(r, 1, static_cast<double>(rng() >> 11) * 0x1p-53);
    cells->set(r, 2, static_cast<double>(rng() >> 11) * 0x1p-53);
  }
  return cells;
}

// The rows a serial read keeps, read straight from the cells.
std::vector<Point> serially_kept(FakeCells& cells) {
  std::vector<Point> kept;
  for (int32_t r = 1; r <= rows; ++r) {
    const Point p{cells.to_double(r, 1), cells.to_double(r, 2)};
    if (kept_beside(box, r, rows, p)) kept.push_back(p);
  }
  return kept;
}

std::vector<Point> shared_read(FakeCells& cells) {
  PointTable table(rows);
  const int32_t kept = points_beside<windows::PoolConcurrency>(cells, rows, box, true, table);
  const std::span<const Point> span = table.span().first(static_cast<size_t>(kept));
  return {span.begin(), span.end()};
}

TEST(PointsBesideTest, KeepsWhatASerialReadKeepsAndConvertsOnTheCallingThreadInRowOrder) {
  // Odd cells in both halves, one of them the last row's; 0.5 is strictly
  // inside the box, so that only the other coordinate decides.
  const std::set<std::pair<int32_t, int32_t>> odd = {
      {5, 1}, {rows / 2 + 3, 2}, {rows / 2 + 4, 1}, {rows - 9, 2}, {rows, 1}};
  const auto with_odd_cells = [&] {
    std::unique_ptr<FakeCells> cells = uniform_cells();
    for (const auto& [row, column] : odd) cells->set_odd(row, column, {0.5, false});
    return cells;
  };
  const std::vector<Point> expected = serially_kept(*with_odd_cells());
  const std::unique_ptr<FakeCells> shared = with_odd_cells();
  const std::vector<Point> actual = shared_read(*shared);
  EXPECT_TRUE(test::same_bits(expected, actual));
  ASSERT_EQ(shared->converted().size(), odd.size());
  auto next = odd.begin();
  for (const auto& conversion : shared->converted()) {
    EXPECT_EQ(conversion.row, next->first);
    EXPECT_EQ(conversion.column, next->second);
    EXPECT_EQ(conversion.thread, GetCurrentThreadId());
    ++next;
  }
}

TEST(PointsBesideTest, TheFirstFailingCellInRowOrderFails) {
  for (const int32_t first_failing : {17, rows / 2 + 100, rows - 1}) {
    const std::unique_ptr<FakeCells> cells = uniform_cells();
    cells->set_odd(first_failing, 2, {0, true});
    cells->set_odd(rows, 1, {0, true});  // a later one, also failing
    cells->set_odd(first_failing - 10, 1, {0.25, false});
    try {
      shared_read(*cells);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::to_string(first_failing));
    }
  }
}

}  // namespace
}  // namespace quorvel::worksheet
