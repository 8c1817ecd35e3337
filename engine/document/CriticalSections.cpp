/*
 * Defines the play-state lock, the state (zero) and the stop request (false).
 */
#include "CriticalSections.h"

namespace velmor {

std::mutex PlayStateLock;
std::atomic<int32_t> PlayState{0};
std::atomic<bool> PlayStopRequested{false};

} // namespace velmor
