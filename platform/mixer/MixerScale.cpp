/*
 * Maps linearly between a device range and 0..kVolumeMax, rounding half up with integer
 * arithmetic.
 */
#include "MixerScale.h"

#include "Mixer.h"

#include <algorithm>

namespace velmor::platform::mixer {

namespace {

// Non-negative numerator and positive denominator.
int64_t divideRounded(int64_t num, int64_t den) { return (2 * num + den) / (2 * den); }

} // namespace

uint32_t ScaleToMixer(int64_t raw, int64_t min, int64_t max) {
    if (max <= min) return 0;
    raw = std::clamp(raw, min, max);
    // For a range 0..100, raw 50 gives (2*50*65535+100)/200 = 32768.
    return uint32_t(divideRounded((raw - min) * int64_t(kVolumeMax), max - min));
}

int64_t ScaleFromMixer(uint32_t value, int64_t min, int64_t max) {
    if (max <= min) return min;
    value = std::min(value, kVolumeMax);
    return min + divideRounded(int64_t(value) * (max - min), int64_t(kVolumeMax));
}

} // namespace velmor::platform::mixer
