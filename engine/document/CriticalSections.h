#pragma once
// The play state shared by the document, the playback threads and the plug-in host. Writers change PlayState only
// under PlayStateLock; readers read it without the lock.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace velmor {

extern std::mutex PlayStateLock;
extern std::atomic<int32_t> PlayState; // 0 until a playback has ever started
extern std::atomic<bool> PlayStopRequested;

inline void SetPlayState(int32_t state) {
    std::lock_guard<std::mutex> lock(PlayStateLock);
    PlayState.store(state);
}

} // namespace velmor
