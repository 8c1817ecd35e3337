#pragma once
// A tool run of the codec frame with a step of the caller's between the pump turns: Pellinor's tools say nothing
// while they work, so the progress window is asked for a cancel at every turn, not at every message.
//
// Rules: as CodecCall::Run (argument vector, one line assembler per stream, the child killed when the run stops
// early), and each turn waits at most 1 ms for output and then calls step; step answering true stops the run as a
// cancel.

#include "CodecCall.h"

#include <functional>

namespace velmor::pellinor {

codecs::ToolOutcome RunWithSteps(const codecs::ToolRun& run, const std::function<bool()>& step);

} // namespace velmor::pellinor
