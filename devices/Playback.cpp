/*
 * Changes one playback's shared state under PlayStateLock and provides its stop-aware sleep. The
 * destructor releases the stream before freeing the buffers that the stream may still point at.
 */
#include "Playback.h"

#include "CriticalSections.h"

#include <chrono>
#include <cstdlib>

namespace velmor {

Playback::~Playback() {
    Stream.reset();
    for (char* b : Buffers) std::free(b);
    std::free(ReadBuffer);
}

void Playback::SetState(int32_t state) {
    std::lock_guard<std::mutex> lock(PlayStateLock);
    PlayState.store(state);
    if (StateObserver) StateObserver(state);
}

void Playback::SetEnded() {
    std::lock_guard<std::mutex> lock(PlayStateLock);
    // The position thread's plsPositionDone is final; if the play thread ends after it, it must
    // not overwrite it with plsEnded.
    if (PlayState.load() == plsPositionDone) return;
    PlayState.store(plsEnded);
    if (StateObserver) StateObserver(plsEnded);
}

bool Playback::StopRequested() const { return PlayStopRequested.load() || Terminated.load(); }

bool Playback::Nap(int ms) {
    std::unique_lock<std::mutex> lock(WakeLock);
    Wake.wait_for(lock, std::chrono::milliseconds(ms));
    return StopRequested();
}

} // namespace velmor
