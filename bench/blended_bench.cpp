// Times the blended curve on doubles for the largest polygon a hull can give
// (128 vertices) at q = 10^5, against the least that producing its result
// takes: allocating a buffer of the result's size the way the result table
// allocates its cells, and writing every byte of it once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/double_polygon.h"
#include "geometry/hull.h"

namespace quorvel::bench {
namespace {

constexpr int32_t caller_order = 99'999;  // the curve adds 1: q = 10^5

// A closed polygon: the vertices on the unit circle, then the first again.
std::vector<Point> closed_circle_polygon(int32_t vertices) {
  std::vector<Point> polygon;
  for (int32_t v = 0; v <= vertices; ++v) {
    const double angle = 2.0 * std::numbers::pi * (v % vertices) / vertices;
    polygon.push_back({std::cos(angle), std::sin(angle)});
  }
  return polygon;
}

const std::vector<Point>& polygon() {
  static const std::vector<Point> polygon = closed_circle_polygon(max_hull_vertices);
  return polygon;
}

size_t result_cells() {
  const size_t rows = static_cast<size_t>(max_hull_vertices) * (caller_order + 1) + 1;
  return rows * 2;
}

void set_byte_counters(benchmark::State& state) {
  const size_t bytes = result_cells() * sizeof(std::optional<double>);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["result_bytes"] = static_cast<double>(bytes);
}

void bench_blended(benchmark::State& state) {
  for (auto _ : state) {
    int32_t order = caller_order;
    DoubleTable curve = blended(polygon(), order);
    benchmark::DoNotOptimize(curve.at(1, 1));
  }
  set_byte_counters(state);
}

// DoubleTable keeps its cells in a std::vector<std::optional<double>>, so the
// buffer comes from the same allocator, and is released within the loop too.
void bench_memory_write(benchmark::State& state) {
  using Cell = std::optional<double>;
  std::allocator<Cell> allocator;
  const size_t cells = result_cells();
  for (auto _ : state) {
    Cell* buffer = allocator.allocate(cells);
    std::memset(static_cast<void*>(buffer), 0, cells * sizeof(Cell));
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
    allocator.deallocate(buffer, cells);
  }
  set_byte_counters(state);
}

BENCHMARK(bench_blended)->Name("blended/128/100000/quorvel")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bench_memory_write)->Name("blended/128/100000/memory_write")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench

BENCHMARK_MAIN();
