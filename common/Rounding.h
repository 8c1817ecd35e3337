#pragma once
// Delphi's rounding, for every Part that gives exact numeric results: Round goes to the nearest whole number and a
// tie to the even neighbour (the x87 default the original ran with); Trunc and integer division go toward zero.
// Independent of the FPU rounding mode. Compute the argument in long double (80-bit extended, as Delphi did).

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmor {

// The whole number nearest x, a tie going to the even neighbour; infinities and NaN are returned unchanged.
inline long double RoundHalfEvenL(long double x) {
    if (!std::isfinite(x)) return x;
    const long double f = std::floor(x);
    const long double diff = x - f; // exact: the fraction of x
    if (diff > 0.5L) return f + 1;
    if (diff < 0.5L) return f;
    return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

namespace rounding_detail {
inline int64_t saturate(long double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0L) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0L) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}
} // namespace rounding_detail

// Delphi's Round into a 64-bit integer. Delphi raised an exception outside the range; here the result saturates and
// NaN gives 0.
inline int64_t RoundHalfEven(long double x) { return rounding_detail::saturate(RoundHalfEvenL(x)); }

// Delphi's Trunc into a 64-bit integer (toward zero), saturating like RoundHalfEven.
inline int64_t TruncTowardZero(long double x) { return rounding_detail::saturate(std::trunc(x)); }

// Round(num / den) for integers, exactly (no floating point), ties to even. den must be > 0.
inline int64_t RoundHalfEvenDiv(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) { // floor division
        --q;
        r += den;
    }
    const int64_t rest = den - r; // distance to the next multiple
    if (r > rest) return q + 1;
    if (r < rest) return q;
    return (q % 2 == 0) ? q : q + 1;
}

} // namespace velmor
