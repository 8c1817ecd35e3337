#pragma once
// What a playback shows while it runs: the level meter, the running time and the play cursor on the waveform. The
// window that owns those widgets fills in the calls it has; every call runs on the thread that owns the playback
// engine, with values only, so no worker touches a widget. A call left empty is skipped.

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velmor {

struct PlayDisplay {
    // Levels in whole dB below full scale (the meter's SetLevels then DrawLevels).
    std::function<void(int32_t left, int32_t right)> ShowLevels;
    // The playback has ended: the bars drop to the floor.
    std::function<void()> ResetLevels;
    std::function<void(const std::string& text)> ShowTime;
    // The byte position being played, or -1 when the cursor goes (playback ended). The waveform box turns it into a
    // column with PlayCursorColumn against its view and width, and paints the red line there itself.
    std::function<void(int64_t position)> ShowCursor;
};

// The column of the play cursor in a box `width` pixels wide showing `view`: round((position - ViewStart) /
// (ViewLength / width)), or -1 (no cursor) unless ViewStart < position < ViewEnd, and for an empty view or box.
int32_t PlayCursorColumn(const TWaveViewRecord& view, int64_t position, int32_t width);

} // namespace velmor
