#pragma once
// The hard effect's arithmetic: one pass of a first-order high-frequency boost,
// y = x + (x - (p + x) div 2) div 2 limited to -32767..32767, with p the channel's previous (limited) output and
// div toward zero.

#include "RecursiveKernel.h"

namespace velmor::filters {

inline int32_t hardStep(int32_t previous, int32_t x) { return limitSample(x + (x - (previous + x) / 2) / 2); }

using HardKernel = RecursiveKernel<hardStep>;

} // namespace velmor::filters
