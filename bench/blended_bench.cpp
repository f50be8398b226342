// Times the blended curve on doubles for the largest polygon a hull can give
// (128 vertices) at q = 10^5, against the least that producing its result
// takes: allocating a buffer of the result's size the way the result table
// allocates its cells, and writing every byte of it once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <utility>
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

// One element of the result table, whichever type the table keeps.
using ResultCell = std::remove_cvref_t<decltype(std::declval<const DoubleTable&>().at(1, 1))>;

size_t result_cells() {
  const size_t rows = static_cast<size_t>(max_hull_vertices) * (caller_order + 1) + 1;
  return rows * 2;
}

void set_byte_counters(benchmark::State& state) {
  const size_t bytes = result_cells() * sizeof(ResultCell);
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

// DoubleTable takes its cells from calloc, whose zeroed pages are first
// touched when the curve writes them; the buffer comes from calloc too, and
// is released within the loop as the result is.
void bench_memory_write(benchmark::State& state) {
  const size_t bytes = result_cells() * sizeof(ResultCell);
  for (auto _ : state) {
    void* buffer = std::calloc(result_cells(), sizeof(ResultCell));
    if (buffer == nullptr) {
      state.SkipWithError("out of memory");
      break;
    }
    // Not zeros: the compiler may drop a zero fill of calloc's memory.
    std::memset(buffer, 0xff, bytes);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
    std::free(buffer);
  }
  set_byte_counters(state);
}

BENCHMARK(bench_blended)->Name("blended/128/100000/quorvel")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bench_memory_write)->Name("blended/128/100000/memory_write")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench

BENCHMARK_MAIN();
