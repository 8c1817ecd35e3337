/*
 * Converts amplitude ratios to decibels and back, putting tiny or zero values at a floor set by
 * the reference.
 */
#include "CalculationDB.h"

#include <cmath>

namespace velmor {

long double CalculateDB(long double value, long double reference) {
    if (value != 0 && reference != 0 && value > 1e-7L) return 20 * std::log10(value / reference);
    if (reference == 0) return 0;
    return 20 * std::log10(1 / reference);
}

long double DBToRatio(long double db) { return std::pow(10.0L, db / 20); }

} // namespace velmor
