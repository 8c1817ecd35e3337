#pragma once
// Joins the program's play engine to the main window's widgets: the levels of the position thread go to the level
// meter (SetLevels then DrawLevels, Reset when playback ends), the running time to the time label, the play position
// to the waveform box's cursor, and the meter's method flag to the level threads. Any of the three may be missing;
// a widget deleted while a playback runs is skipped, never touched.

#include "PlaybackEngine.h"

#include <functional>

class QLabel;

namespace velmor {

class TPowerMeter;

void WirePlayback(PlaybackEngine& engine, TPowerMeter* meter, QLabel* timeLabel,
                  std::function<void(int64_t position)> cursor);

} // namespace velmor
