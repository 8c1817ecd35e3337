#pragma once
// Lagrange interpolation through N equally spaced nodes, the arithmetic under the interpolating resampler.
// The nodes lie at j * Step for j = 0..N-1 and carry Values[0..N-1]; the result is the polynomial through them at X,
// rounded half to even into a 64-bit integer and never clamped (later stages clamp). The weight of node i is the
// product over j != i, in ascending j, of (X - t_j) / (x_i - t_j) with t_j a running sum of Step and x_i = i * Step;
// the weighted sum runs from node 0 upward. The work is done in double with no fused operations, so that weights
// computed once and kept (a phase table) give results bit for bit equal to computing them afresh. N of 0 or less
// gives 0, N of 1 gives Values[0]. Nothing fails; a sum outside the 64-bit range saturates. The sum is rounded by
// RoundSum, the project's RoundHalfEven kept in SSE registers, or RoundSumToNearest while SSE rounds to nearest.

#include "Rounding.h"

#include <cstdint>

namespace velmor::convert {

// The N weights of the nodes for the point X, into weights[0..N-1].
void LagrangeWeights(int32_t N, double Step, double X, double* weights);

// RoundHalfEven (common/Rounding.h) of a double, with the same result for every double, in SSE registers: the
// trip through long double there costs more than a whole 10-point sum.
inline int64_t RoundSum(double x) {
    if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return RoundHalfEven(x); // 2^52 on: whole already
    const int64_t t = int64_t(x);                                                      // toward zero
    const double rest = x - double(t);                                                 // exact
    // Away from t past a half, or at a half when t is odd: the largest double below 0.5 makes "at least a half" a
    // plain comparison. Without branches: the fraction is as likely above a half as below it.
    const double beyond = (t & 1) ? 0.49999999999999994 : 0.5;
    return t + int64_t(rest > beyond) - int64_t(rest < -beyond);
}

// The same, faster, for callers that have checked that SSE arithmetic rounds to nearest (the default, see
// roundsToNearest): adding and taking away 1.5 * 2^52 rounds x half to even for |x| < 2^51.
inline int64_t RoundSumToNearest(double x) {
    if (!(x > -2251799813685248.0 && x < 2251799813685248.0)) return RoundSum(x);
    constexpr double kShift = 6755399441055744.0;
    return int64_t((x + kShift) - kShift); // strict floating point (no -ffast-math) keeps both steps
}

// Whether SSE arithmetic currently rounds to nearest, ties to even.
bool roundsToNearest();

// Round(sum of Values[i] * weights[i]) over i = 0..N-1, from 0 upward.
int64_t LagrangeSum(const int32_t* Values, int32_t N, const double* weights);

// The value at X of the polynomial through the N nodes; needs no buffer of its own for N up to kMaxNodes and
// computes larger N without a weight buffer, in the same order.
int64_t LagrangeInterpolate(const int32_t* Values, int32_t N, double Step, double X);

constexpr int32_t kMaxNodes = 128;

} // namespace velmor::convert
