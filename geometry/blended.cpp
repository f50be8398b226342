/*
 * Builds the cubic Lagrange weights in two steps: the constructor only allocates, and at() needs
 * fill() first.
 */
#include "geometry/blended.h"


namespace quorvel {

BlendingWeights::BlendingWeights(int32_t q) : q_(q) {
  if (q < 1) fail(Failure::OrderBelowZero);
  const size_t count = static_cast<size_t>(q) * 4;
  // With a 32-bit size_t, q = 2^30 wraps count to 0; dividing back exposes it.
  if (count / 4 != static_cast<size_t>(q)) fail(Failure::MemoryExhausted);
  table_ = allocating([&] { return std::unique_ptr<double[]>(new double[count]); });
}

void BlendingWeights::fill() {
  const double q = q_;
  double* w = table_.get();
  for (int32_t t = 1; t <= q_; ++t, w += 4) {
    // At t = q, x is 1 and the weights are 0, 0, 1, 0.
    const double x = static_cast<double>(t) / q;
    w[0] = ((x * (x - 1.0)) * (x - 2.0)) / -6.0;
    w[1] = (((x + 1.0) * (x - 1.0)) * (x - 2.0)) / 2.0;
    w[2] = (((x + 1.0) * x) * (x - 2.0)) / -2.0;
    w[3] = (((x + 1.0) * x) * (x - 1.0)) / 6.0;
  }
}

}  // namespace quorvel
