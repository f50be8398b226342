// Objects in several single-threaded apartments at once, as Excel's and
// other clients' threads use them: each call correct, and the module's
// counts right once all are gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support.h"

namespace quorvel::test {
namespace {

// Runs on its own thread and apartment: creates objects and calls every
// method on them; returns how many calls gave a wrong answer.
int exercise_apartment(int seed) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1000;
  int wrong = 0;
  {
    ComRef<IClassFactory> factory;
    if (FAILED(QuorvelDll::get().get_class_object(CLSID_QuorvelFunctions, IID_PPV_ARGS(factory.out())))) {
      wrong = 1000;
    }
    for (int round = 0; factory && round < 40; ++round) {
      ComRef<IDispatch> object;
      if (FAILED(factory->CreateInstance(nullptr, IID_PPV_ARGS(object.out())))) {
        ++wrong;
        continue;
      }
      // A square of side s = seed + round, scaled about its centre by 0.5.
      const double s = seed + round;
      Variant order = Variant::from_int32(round % 3);
      DispatchCall blended(object.get(), blended_id);
      blended.arg(points_array({{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}}, VT_VARIANT)).arg(reference_to(order));
      if (blended.run() != S_OK || order.get().lVal != round % 3 + 1) ++wrong;

      DispatchCall distance(object.get(), distance_id);
      distance.arg(points_array({{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}}, VT_VARIANT)).arg(Variant::from_double(0.5));
      if (distance.run() != S_OK) {
        ++wrong;
      } else {
        const double q = s / 4, t = 3 * s / 4;
        const std::vector<Point> expected = {{q, q}, {t, q}, {t, t}, {q, t}, {q, q}};
        if (!same_bits(expected, result_doubles(distance.result.get()))) ++wrong;
      }

      DispatchCall hull(object.get(), quorvel_id);
      hull.arg(points_array({{0, s}, {s, 0}, {2 * s, s}, {s, 2 * s}, {s, s}}, VT_VARIANT));
      const std::vector<Point> expected_hull = {{0, s}, {s, 2 * s}, {2 * s, s}, {s, 0}, {0, s}};
      if (hull.run() != S_OK || !same_bits(expected_hull, result_doubles(hull.result.get()))) ++wrong;
    }
  }
  CoUninitialize();
  return wrong;
}

TEST(ApartmentTest, ObjectsOnSeveralApartmentsAtOnceAnswerEveryCallCorrectly) {
  constexpr int threads = 8;
  std::vector<std::thread> workers;
  std::vector<int> wrong(threads, 0);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([t, &wrong] { wrong[t] = exercise_apartment(1 + t * 100); });
  }
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(wrong[t], 0) << "apartment " << t;
  EXPECT_EQ(QuorvelDll::get().can_unload_now(), S_OK) << "the object count went astray";
}

}  // namespace
}  // namespace quorvel::test
