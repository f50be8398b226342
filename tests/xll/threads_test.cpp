// The functions are registered thread-safe: calls from several threads at
// once must each give the result one call alone gives, and leave nothing
// of the host's unfreed.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "tests/xll/support.h"

namespace quorvel::test::xll {
namespace {

// The cells are written before any thread starts and left alone afterwards, because the host reads
// its sheets without taking its lock. Results are gathered per thread and compared after the join.
TEST(XllThreadsTest, ConcurrentCallsGiveIdenticalResults) {
  constexpr int rows = 70000;  // read by two threads in each call
  std::mt19937_64 random(7);
  std::normal_distribution<double> coordinate(0.0, 10.0);
  std::vector<double> xs(rows), ys(rows), flags(rows);
  for (int i = 0; i < rows; ++i) {
    xs[i] = coordinate(random);
    ys[i] = coordinate(random);
    // Every third flag is 0, from the first row on: rows 1, 4 and 7 of column C, for instance.
    flags[i] = i % 3 == 0 ? 0 : 1;
  }
  host().clear_sheets();
  host().sheet().set_numbers(0, 0, xs);
  host().sheet().set_numbers(0, 1, ys);
  host().sheet().set_numbers(0, 2, flags);
  const std::string last = std::to_string(rows);
  struct Call {
    std::wstring function;
    std::vector<Form> arguments;
  };
  const std::vector<Call> calls = {
      {L"Quorvel", {Form::ref("A1:B" + last)}},
      {L"Quorvel", {Form::ref("A1:A" + last), Form::ref("C1:C" + last), Form::val(Value::num(2)),
                    Form::val(Value::num(0.5))}},
      {L"Blended", {Form::ref("A1:B50"), Form::val(Value::num(3))}},
      {L"distance", {Form::ref("A1:B50"), Form::val(Value::num(1.25))}},
  };
  // One result per call, made before the threads start, is the value to match.
  std::vector<Value> alone;
  for (const Call& call : calls) alone.push_back(xll_call(call.function, call.arguments));

  constexpr int threads = 8;
  constexpr int rounds = 10;
  // Each thread appends only to its own inner list and the outer one keeps its size, so no lock is
  // needed.
  std::vector<std::vector<Value>> seen(threads);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (int round = 0; round < rounds; ++round) {
        // Threads start at different calls and move on each round: thread 1 makes calls 1, 2, 3, 0
        // and so on, so different functions can overlap.
        const Call& call = calls[static_cast<size_t>(t + round) % calls.size()];
        seen[t].push_back(xll_call(call.function, call.arguments));
      }
    });
  }
  for (std::thread& thread : running) thread.join();
  for (int t = 0; t < threads; ++t) {
    for (int round = 0; round < rounds; ++round) {
      const size_t which = static_cast<size_t>(t + round) % calls.size();
      EXPECT_TRUE(same_value(alone[which], seen[t][round])) << "thread " << t << ", round " << round;
    }
  }
  EXPECT_EQ(host().values_not_freed(), 0u);
}

// Other code's callbacks in the default pool, each held until released.
struct Blocker {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> running{0};
  std::atomic<int> returned{0};

  static void CALLBACK block(PTP_CALLBACK_INSTANCE, void* context) {
    auto* b = static_cast<Blocker*>(context);
    ++b->running;
    WaitForSingleObject(b->release, INFINITE);
    ++b->returned;
  }
};

// Other code may hold every thread of the process's default pool (other
// add-ins share it in Excel). A call large enough to hand rows to the pool
// must still answer, reading them itself, and give the result it gives alone.
TEST(XllThreadsTest, AnswersWhileTheDefaultPoolIsHeldByOtherWork) {
  constexpr int rows = 70000;  // the later half goes to the pool
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  std::vector<double> xs(rows), ys(rows);
  for (int i = 0; i < rows; ++i) {
    xs[i] = coordinate(random);
    ys[i] = coordinate(random);
  }
  host().clear_sheets();
  host().sheet().set_numbers(0, 0, xs);
  host().sheet().set_numbers(0, 1, ys);
  const std::vector<Form> arguments = {Form::ref("A1:B" + std::to_string(rows))};
  const Value alone = xll_call(L"Quorvel", arguments);

  // More blocked callbacks than the default pool has threads (500 on
  // Windows and under Wine), so that the pool starts none of ours.
  Blocker blocker;
  ASSERT_NE(blocker.release, nullptr);
  constexpr int blocked = 520;
  for (int i = 0; i < blocked; ++i) ASSERT_TRUE(TrySubmitThreadpoolCallback(&Blocker::block, &blocker, nullptr));
  // The pool grows its threads one by one; wait until it stops growing.
  for (int seen = -1; seen != blocker.running.load();) {
    seen = blocker.running.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_LT(blocker.running.load(), blocked) << "the pool ran every blocked callback: it was never full";

  auto answer = std::async(std::launch::async, [&] { return xll_call(L"Quorvel", arguments); });
  // A guard against a hang, not a measure of speed.
  const bool answered = answer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  SetEvent(blocker.release);
  ASSERT_TRUE(answered) << "the call waited on the held pool";
  EXPECT_TRUE(same_value(alone, answer.get()));
  while (blocker.returned.load() < blocked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  CloseHandle(blocker.release);
  EXPECT_EQ(host().values_not_freed(), 0u);
}

}  // namespace
}  // namespace quorvel::test::xll
