#pragma once
// The play thread: opens the wave-output device in the document's format and keeps two buffers alternating on it
// (two seconds each for a document in memory, one window each for a temporary-file document), from the selection
// start for the selection's length, or to the end of the data when nothing is selected.
//
// States it sets: 2 once the device plays, 4 when its loop ends (end of data, stop, a failure), 6 when the device is
// closed; with a position thread it keeps the device open in state 4 until that thread has finished. An empty
// document ends silently in state 4. A buffer that cannot be had or a refused device end in state 4 with the box
// "播放时发生错误，无法播放。"; a failed header preparation, first write or window read end playback in order and
// show that box after state 6. Failures of later writes are ignored, as the device returns those buffers anyway.

#include <cstdint>

namespace velmor {

struct Playback;

class TMediaPlayThread {
public:
    // The text of the box every failure shows, with the caption "错误".
    static constexpr const char* kPlayErrorText = "播放时发生错误，无法播放。";

    explicit TMediaPlayThread(Playback& playback) : pb_(&playback) {}
    // Runs on its own thread; posts the error box to the engine's thread when there was one.
    void Execute();

private:
    bool StartDevice();
    bool PrepareSource();
    bool PrepareHeaders();
    void PlayLoop();
    void Fill(int buffer);
    // Waits until the buffer is back from the device (-1: both, at the end of the data); false on a stop.
    bool WaitForBuffer(int buffer);
    void EndPlayback();

    Playback* pb_;                 // owned by the engine, which joins this thread before freeing it
    const char* source_ = nullptr; // next byte to copy
    int64_t remaining_ = 0;
    int64_t windowOffset_ = 0;
    int64_t nextPosition_ = 0; // document position of the next byte copied
    bool errorMark_ = false;
};

} // namespace velmor
