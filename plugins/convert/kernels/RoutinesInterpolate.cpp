/*
 * Evaluates the Lagrange polynomial through equally spaced nodes: nodeWeight gives each node's
 * weight and the sum runs from node 0 upward. Past kMaxNodes, the weights are recomputed inside
 * the sum instead of being buffered, in the same order.
 */
#include "RoutinesInterpolate.h"

#include <xmmintrin.h>

namespace velmor::convert {

namespace {

double nodeWeight(int32_t i, int32_t N, double Step, double X) {
    const double xi = i * Step;
    double g = 1.0;
    double tj = 0.0;
    for (int32_t j = 0; j < N; ++j) {
        // Node i's own factor is skipped, but tj still advances so it stays equal to j * Step.
        if (j != i) g = ((X - tj) * g) / (xi - tj);
        tj += Step;
    }
    return g;
}

} // namespace

void LagrangeWeights(int32_t N, double Step, double X, double* weights) {
    for (int32_t i = 0; i < N; ++i) weights[i] = nodeWeight(i, N, Step, X);
}

int64_t LagrangeSum(const int32_t* Values, int32_t N, const double* weights) {
    double sum = 0.0;
    for (int32_t i = 0; i < N; ++i) sum = sum + double(Values[i]) * weights[i];
    return RoundSum(sum);
}

int64_t LagrangeInterpolate(const int32_t* Values, int32_t N, double Step, double X) {
    if (N <= 0) return 0;
    if (N <= kMaxNodes) {
        double weights[kMaxNodes];
        LagrangeWeights(N, Step, X, weights);
        return LagrangeSum(Values, N, weights);
    }
    double sum = 0.0;
    for (int32_t i = 0; i < N; ++i) sum = sum + double(Values[i]) * nodeWeight(i, N, Step, X);
    return RoundSum(sum);
}

// Reads only the rounding-control bits of MXCSR and ignores its other mode bits.
bool roundsToNearest() { return (_mm_getcsr() & _MM_ROUND_MASK) == _MM_ROUND_NEAREST; }

} // namespace velmor::convert
