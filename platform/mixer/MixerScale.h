#pragma once
// Conversion between a device's own volume range and the 0..65535 the callers see. Both directions round to the
// nearest value, so a device value survives the round trip when its range is no wider than 65535, and a caller's
// value does when it is at least as wide. A value outside its range is clamped first; an empty range reads 0.

#include <cstdint>

namespace velmor::platform::mixer {

uint32_t ScaleToMixer(int64_t raw, int64_t min, int64_t max);
int64_t ScaleFromMixer(uint32_t value, int64_t min, int64_t max);

} // namespace velmor::platform::mixer
