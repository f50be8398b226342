#include "geometry/kept_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

constexpr size_t megabyte = size_t{1} << 20;

// Every test starts and ends with nothing kept: other tests lease too.
class KeptMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { release_kept_memory(); }
  void TearDown() override { release_kept_memory(); }
};

// Leases `sizes` at once, ends them in order, and returns where each lay.
std::vector<void*> lease_and_end(std::initializer_list<size_t> sizes) {
  std::vector<MemoryLease> leases;
  std::vector<void*> places;
  for (size_t bytes : sizes) {
    places.push_back(leases.emplace_back(bytes).data());
    EXPECT_NE(places.back(), nullptr);
  }
  for (MemoryLease& lease : leases) lease = MemoryLease();
  return places;
}

TEST_F(KeptMemoryTest, TheNextLeaseTakesTheSmallestKeptBlockThatFits) {
  const std::vector<void*> kept = lease_and_end({megabyte, 4 * megabyte});
  {
    const MemoryLease same(megabyte);
    EXPECT_EQ(same.data(), kept[0]);
  }
  const MemoryLease small(megabyte / 2);
  const MemoryLease larger(2 * megabyte);
  EXPECT_EQ(small.data(), kept[0]);
  EXPECT_EQ(larger.data(), kept[1]);
  // Both blocks are out: a third lease gets memory of its own.
  const MemoryLease third(megabyte);
  EXPECT_NE(third.data(), kept[0]);
  EXPECT_NE(third.data(), kept[1]);
}

TEST_F(KeptMemoryTest, TheLargestBlocksUpToTheLimitAreKept) {
  // Three blocks for two places: the smallest goes.
  const std::vector<void*> ended = lease_and_end({megabyte, 2 * megabyte, 3 * megabyte});
  {
    const MemoryLease fits_all(megabyte);
    EXPECT_EQ(fits_all.data(), ended[1]);
  }
  // A block over the limit displaces none of them.
  lease_and_end({kept_bytes_limit + 1});
  const MemoryLease first(2 * megabyte);
  const MemoryLease second(3 * megabyte);
  EXPECT_EQ(first.data(), ended[1]);
  EXPECT_EQ(second.data(), ended[2]);
}

TEST_F(KeptMemoryTest, AMovedLeaseEndsOnce) {
  MemoryLease lease(megabyte);
  void* const place = lease.data();
  MemoryLease moved(std::move(lease));
  EXPECT_EQ(lease.data(), nullptr);
  EXPECT_EQ(moved.data(), place);
  moved = MemoryLease(2 * megabyte);  // the first block goes to the shelf
  const MemoryLease again(megabyte);
  EXPECT_EQ(again.data(), place);
  EXPECT_EQ(MemoryLease(0).data(), nullptr);
}

// Threads leasing at once never share memory: each fills its blocks with
// its own mark and finds it unchanged before the lease ends.
TEST_F(KeptMemoryTest, LeasesOnManyThreadsNeverOverlap) {
  constexpr int threads = 4;
  constexpr int rounds = 2000;
  std::vector<int> failures(threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([t, &failures] {
      std::mt19937 random(20261218 + t);
      std::uniform_int_distribution<size_t> size(1, 64 << 10);
      for (int r = 0; r < rounds; ++r) {
        const size_t a_bytes = size(random), b_bytes = size(random);
        MemoryLease a(a_bytes), b(b_bytes);
        const unsigned char mark = static_cast<unsigned char>(t + 1);
        std::memset(a.data(), mark, a_bytes);
        std::memset(b.data(), mark ^ 0x80, b_bytes);
        std::this_thread::yield();
        const auto* pa = static_cast<const unsigned char*>(a.data());
        const auto* pb = static_cast<const unsigned char*>(b.data());
        if (pa[0] != mark || pa[a_bytes - 1] != mark || pb[0] != (mark ^ 0x80) ||
            pb[b_bytes - 1] != (mark ^ 0x80))
          ++failures[t];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace quorvel
