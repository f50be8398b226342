// The native peer of the web add-in's benchmark (web_bench.js): the
// worksheet core's Quorvel on points in memory, read in bulk as the module
// reads its call block, timed natively on the same points.
//   quorvel_bench_web_peer POINTS CALLS
// POINTS: x, y doubles, little-endian, one pair per row. Prints the fastest
// call's time in nanoseconds and the hull's vertex count.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "worksheet/cell.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"
#include "worksheet/functions.h"

namespace {

// Rows of two doubles in memory, every cell a plain number.
class DoubleRows {
 public:
  explicit DoubleRows(const std::vector<double>& values) : values_(values) {}
  double to_double(int32_t row, int32_t column) const {
    const std::optional<double> value = plain_number(row, column);
    if (!value) quorvel::raise(quorvel::ErrorKind::SubscriptOutOfRange);
    return *value;
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const { return to_double(row, column) != 0; }
  std::optional<double> plain_number(int32_t row, int32_t column) const {
    const size_t index = static_cast<size_t>(row - 1) * 2 + static_cast<size_t>(column - 1);
    if (row < 1 || column < 1 || column > 2 || index >= values_.size()) return std::nullopt;
    return values_[index];
  }

 private:
  const std::vector<double>& values_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quorvel_bench_web_peer POINTS CALLS\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> values(bytes.size() / sizeof(double));
  std::copy_n(bytes.data(), values.size() * sizeof(double), reinterpret_cast<char*>(values.data()));
  const int32_t rows = static_cast<int32_t>(values.size() / 2);
  const int calls = std::atoi(argv[2]);
  DoubleRows cells(values);
  const quorvel::worksheet::Cell missing = quorvel::worksheet::Cell::missing();
  double fastest = std::numeric_limits<double>::infinity();
  int32_t result_rows = 0;
  for (int i = 0; i < calls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = quorvel::worksheet::quorvel(rows, cells, static_cast<DoubleRows*>(nullptr), missing, missing,
                                                    quorvel::worksheet::no_host_rules());
    const auto end = std::chrono::steady_clock::now();
    result_rows = result ? result->rows() : 0;
    fastest = std::min(fastest, std::chrono::duration<double, std::nano>(end - start).count());
  }
  std::printf("%.0f %d\n", fastest, result_rows - 1);
  return 0;
}
