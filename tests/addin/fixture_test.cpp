// The shared fixtures through the whole COM path: IDispatch::Invoke with the
// arguments as a script passes them, down to the worksheet functions and
// back. Every build must give the same bits as the native code.
#include <gtest/gtest.h>

#include "support.h"
#include "tests/common/fixtures.h"

namespace quorvel::test {
namespace {

using fixtures::Case;
using fixtures::Function;

fixtures::Outcome outcome_of(DispatchCall& call, HRESULT hr) {
  fixtures::Outcome outcome;
  if (hr == DISP_E_EXCEPTION) {
    outcome.error = static_cast<int32_t>(call.exception.scode & 0xFFFF);
  } else if (hr != S_OK) {
    ADD_FAILURE() << "Invoke failed with 0x" << std::hex << hr;
    outcome.error = -1;
  } else if (call.result.type() == VT_EMPTY) {
    outcome.empty = true;
  } else {
    outcome.rows = result_doubles(call.result.get());
  }
  return outcome;
}

class FixtureTest : public ComTest, public ::testing::WithParamInterface<Case> {};

TEST_P(FixtureTest, GivesTheExpectedRowsThroughDispatch) {
  const Case& c = GetParam();
  ComRef<IDispatch> object = create_object<IDispatch>();
  ASSERT_TRUE(object);
  Variant points = points_array(c.points, VT_VARIANT);
  // Scripts pass their variables by reference.
  Variant order = c.order ? Variant::from_int32(*c.order) : Variant::missing();
  Variant ratio = c.ratio ? Variant::from_double(*c.ratio) : Variant::missing();
  HRESULT hr = E_FAIL;
  std::optional<DispatchCall> call;
  switch (c.function) {
    case Function::Quorvel:
      call.emplace(object.get(), quorvel_id);
      call->arg(reference_to(points)).arg(Variant::missing()).arg(reference_to(order)).arg(reference_to(ratio));
      break;
    case Function::Blended:
      call.emplace(object.get(), blended_id);
      call->arg(reference_to(points)).arg(reference_to(order));
      break;
    case Function::Distance:
      call.emplace(object.get(), distance_id);
      call->arg(reference_to(points)).arg(reference_to(ratio));
      break;
  }
  hr = call->run();
  const auto difference = fixtures::difference(c, outcome_of(*call, hr));
  EXPECT_FALSE(difference) << *difference;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(fixtures::load_folder(QUORVEL_FIXTURES)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test
