#pragma once
// The smooth effect's arithmetic: one pass of a first-order low-pass, y = ((p + x) div 2 + x) div 2 with p the
// channel's previous output and div toward zero. It never leaves the sample range, so it is not limited.

#include "RecursiveKernel.h"

namespace velmor::filters {

inline int32_t smoothStep(int32_t previous, int32_t x) { return ((previous + x) / 2 + x) / 2; }

using SmoothKernel = RecursiveKernel<smoothStep>;

} // namespace velmor::filters
