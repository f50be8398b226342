// Opening and closing the XLL as Excel does (xlAutoOpen after loading,
// xlAutoClose before unloading), and many calls on one load: each close must
// leave no registration and no name behind, and neither the cycles nor the
// calls may keep memory or thread-local storage indexes. A program of its
// own, with a host of its own, so that nothing else holds the XLL.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/addin/support.h"
#include "tests/xll/xll_host.h"

namespace quorvel::test::xll {
namespace {

using namespace quorvel::xll;

// The lowest free TLS index: it rises when a load keeps one for good.
DWORD lowest_free_tls_index() {
  const DWORD index = TlsAlloc();
  TlsFree(index);
  return index;
}

Host& cycle_host() {
  static Host host;
  return host;
}

void write_square(Host& host) {
  const double square[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};
  for (int r = 0; r < 5; ++r) {
    host.sheet().set(r, 0, Value::num(square[r][0]));
    host.sheet().set(r, 1, Value::num(square[r][1]));
  }
}

// A call of each kind: a hull, a smoothed and scaled one, a failing one.
void calls(Host& host) {
  const Value hull = host.call(L"Quorvel", [] {
    std::vector<Argument> a;
    a.push_back(Argument::reference("A1:B5"));
    return a;
  }());
  EXPECT_EQ(hull.type, xltypeMulti);
  std::vector<Argument> options;
  options.push_back(Argument::reference("A1:A5"));
  options.emplace_back(Value::missing());
  options.emplace_back(Value::num(2));
  options.emplace_back(Value::num(0.5));
  EXPECT_EQ(host.call(L"Quorvel", std::move(options)).type, xltypeMulti);
  std::vector<Argument> failing;
  failing.emplace_back(Value::str(L"no table"));
  EXPECT_EQ(host.call(L"Quorvel", std::move(failing)).type, xltypeErr);
}

void open_use_and_close(Host& host, bool with_calls) {
  ASSERT_TRUE(host.open(QUORVEL_XLL_PATH));
  ASSERT_EQ(host.registrations().size(), 3u);
  if (with_calls) calls(host);
  host.close();
  EXPECT_TRUE(host.registrations().empty());
  EXPECT_TRUE(host.names().empty());
  EXPECT_EQ(host.values_not_freed(), 0u);
}

TEST(XllCycleTest, ThousandOpenCloseCyclesLeaveNothing) {
  Host& host = cycle_host();
  write_square(host);
  constexpr int cycles = 1000;
  constexpr int warm_up = 50;
  constexpr int calls_every = 10;
  for (int i = 0; i < warm_up; ++i) {
    open_use_and_close(host, i % calls_every == 0);
    if (HasFatalFailure()) return;
  }
  const DWORD tls_before = lowest_free_tls_index();
  const size_t heap_before = heap_bytes_in_use();
  for (int i = warm_up; i < cycles; ++i) {
    open_use_and_close(host, i % calls_every == 0);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(lowest_free_tls_index(), tls_before) << "TLS indexes kept by the unloaded XLL";
  const size_t heap_after = heap_bytes_in_use();
  // One byte kept per cycle would show as almost 1 KB.
  EXPECT_LT(heap_after, heap_before + 512) << "heap: " << heap_before << " -> " << heap_after;
}

TEST(XllCycleTest, HundredThousandCallsKeepNoMemory) {
  Host& host = cycle_host();
  write_square(host);
  ASSERT_TRUE(host.open(QUORVEL_XLL_PATH));
  constexpr int rounds = 100000 / 3;
  constexpr int warm_up = 200;
  for (int i = 0; i < warm_up; ++i) calls(host);
  const size_t heap_before = heap_bytes_in_use();
  for (int i = warm_up; i < rounds; ++i) {
    calls(host);
    if (HasFailure()) break;
  }
  const size_t heap_after = heap_bytes_in_use();
  host.close();
  EXPECT_EQ(host.values_not_freed(), 0u);
  // One byte kept per call would show as almost 100 KB.
  EXPECT_LT(heap_after, heap_before + 4096) << "heap: " << heap_before << " -> " << heap_after;
}

}  // namespace
}  // namespace quorvel::test::xll
