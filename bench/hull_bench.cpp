// Times the convex hull of seeded point sets: ours, every library peer the
// build found, and the floor, a single pass that reads every point once.
//
// Benchmark names are hull/<set>/<points>/<implementation>. When a set is
// first wanted, every implementation builds its hull once and the vertex
// counts are compared, so that no timing is compared against a wrong hull.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/hull_peers.h"
#include "bench/point_sets.h"

namespace quorvel::bench {
namespace {

constexpr size_t point_set_sizes[] = {1'000, 10'000, 100'000, 1'000'000, 10'000'000};

// What a pass over the points costs at the least: the sums of x and of y.
// Four independent lanes keep the pass bound by reading the points rather
// than by the latency of one chain of additions (a plain min/max loop is
// two to four times slower here, which would flatter every ratio to it).
struct CoordinateSums {
  double x, y;
};

CoordinateSums coordinate_sums(std::span<const Point> points) {
  constexpr size_t lanes = 4;
  double x[lanes] = {};
  double y[lanes] = {};
  size_t row = 0;
  for (; row + lanes <= points.size(); row += lanes) {
    for (size_t lane = 0; lane < lanes; ++lane) {
      x[lane] += points[row + lane].x;
      y[lane] += points[row + lane].y;
    }
  }
  for (; row < points.size(); ++row) {
    x[0] += points[row].x;
    y[0] += points[row].y;
  }
  return {(x[0] + x[1]) + (x[2] + x[3]), (y[0] + y[1]) + (y[2] + y[3])};
}

// The vertex count of one implementation on one set, or why it has none.
struct CheckedCount {
  std::optional<int64_t> vertices;
  std::string failure;
};

// A point set with the vertex count of every implementation on it.
struct CheckedSet {
  std::vector<Point> points;
  std::map<std::string, CheckedCount> counts;
};

// Makes and checks each set on first use and keeps it: with the repetitions
// interleaved, every set is wanted again and again (all sets together are
// about 530 MB).
class PointSetCache {
 public:
  explicit PointSetCache(const std::vector<HullPeer>& peers) : peers_(peers) {}

  const CheckedSet& set(PointSetKind kind, size_t size) {
    const auto key = std::pair(kind, size);
    auto found = sets_.find(key);
    if (found == sets_.end()) found = sets_.emplace(key, make_checked_set(kind, size)).first;
    return found->second;
  }

 private:
  CheckedSet make_checked_set(PointSetKind kind, size_t size) const {
    CheckedSet set{make_point_set(kind, size), {}};
    for (const HullPeer& peer : peers_) set.counts[peer.name] = count_vertices(peer, set.points);
    report_counts(kind, set);
    return set;
  }

  static CheckedCount count_vertices(const HullPeer& peer, std::span<const Point> points) {
    try {
      return {peer.prepare(points)->run(), {}};
    } catch (const std::exception& error) {
      return {std::nullopt, error.what()};
    }
  }

  // Prints every count on one line, and a warning when two disagree or the
  // hull of the circle or near-edges set is not its 120-gon (nor that of the
  // 128-gon set its 128 points).
  void report_counts(PointSetKind kind, const CheckedSet& set) const {
    std::optional<int64_t> agreed;
    if (kind == PointSetKind::circle || kind == PointSetKind::near_edges) agreed = points_on_circle;
    if (kind == PointSetKind::polygon128) agreed = 128;
    bool disagree = false;
    std::string line;
    for (const HullPeer& peer : peers_) {
      const CheckedCount& checked = set.counts.at(peer.name);
      line += " " + peer.name + "=";
      if (!checked.vertices) {
        line += "failed(" + checked.failure + ")";
        continue;
      }
      line += std::to_string(*checked.vertices);
      if (!agreed) agreed = checked.vertices;
      disagree = disagree || *agreed != *checked.vertices;
    }
    std::fprintf(stderr, "%s hull vertices, %s %zu:%s\n", disagree ? "WARNING: disagreeing" : "checked",
                 std::string(point_set_name(kind)).c_str(), set.points.size(), line.c_str());
  }

  const std::vector<HullPeer>& peers_;
  std::map<std::pair<PointSetKind, size_t>, CheckedSet> sets_;
};

void set_point_counters(benchmark::State& state, size_t size) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(size));
  state.counters["points"] = static_cast<double>(size);
}

void bench_floor(benchmark::State& state, PointSetCache& cache, PointSetKind kind, size_t size) {
  const std::vector<Point>& points = cache.set(kind, size).points;
  for (auto _ : state) {
    CoordinateSums sums = coordinate_sums(points);
    benchmark::DoNotOptimize(sums);
  }
  set_point_counters(state, size);
}

void bench_hull(benchmark::State& state, PointSetCache& cache, PointSetKind kind, size_t size,
                const HullPeer& peer) {
  const CheckedSet& set = cache.set(kind, size);
  const CheckedCount& checked = set.counts.at(peer.name);
  if (!checked.vertices) {
    state.SkipWithError(("fails: " + checked.failure).c_str());
    return;
  }
  const std::unique_ptr<PreparedHull> prepared = peer.prepare(set.points);
  int64_t vertices = 0;
  for (auto _ : state) {
    vertices = prepared->run();
    benchmark::DoNotOptimize(vertices);
  }
  set_point_counters(state, size);
  state.counters["hull_vertices"] = static_cast<double>(vertices);
}

std::string benchmark_name(PointSetKind kind, size_t size, const std::string& implementation) {
  return "hull/" + std::string(point_set_name(kind)) + "/" + std::to_string(size) + "/" + implementation;
}

// Registered set by set and size by size; bench/run.sh interleaves the
// repetitions in random order, so that a passing disturbance of the machine
// does not fall on all repetitions of one benchmark.
void register_benchmarks(PointSetCache& cache, const std::vector<HullPeer>& peers) {
  for (PointSetKind kind : all_point_set_kinds) {
    for (size_t size : point_set_sizes) {
      benchmark::RegisterBenchmark(benchmark_name(kind, size, "floor").c_str(), bench_floor, std::ref(cache),
                                   kind, size)
          ->UseRealTime();
      for (const HullPeer& peer : peers) {
        benchmark::RegisterBenchmark(benchmark_name(kind, size, peer.name).c_str(), bench_hull, std::ref(cache),
                                     kind, size, std::cref(peer))
            ->UseRealTime();
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
  using namespace quorvel::bench;
  const std::vector<HullPeer> peers = all_hull_peers();
  PointSetCache cache(peers);
  register_benchmarks(cache, peers);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
