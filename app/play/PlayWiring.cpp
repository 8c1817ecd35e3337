/*
 * Builds a PlayDisplay whose callbacks forward the engine's levels, time text and position to the
 * meter, the label and the cursor function, then gives it to the engine together with the meter's
 * method flag.
 */
#include "PlayWiring.h"

#include "TPowerMeter.h"

#include <QLabel>
#include <QPointer>

namespace velmor {

void WirePlayback(PlaybackEngine& engine, TPowerMeter* meter, QLabel* timeLabel,
                  std::function<void(int64_t position)> cursor) {
    // The lambdas hold QPointers, so a widget deleted during playback reads as null and is
    // skipped.
    QPointer<TPowerMeter> m = meter;
    QPointer<QLabel> label = timeLabel;
    PlayDisplay display;
    display.ShowLevels = [m](int32_t left, int32_t right) {
        if (!m) return;
        m->SetLevels(float(left), float(right));
        m->DrawLevels();
    };
    display.ResetLevels = [m] {
        if (m) m->Reset();
    };
    display.ShowTime = [label](const std::string& text) {
        if (label) label->setText(QString::fromStdString(text));
    };
    display.ShowCursor = std::move(cursor);
    engine.SetDisplay(std::move(display));
    engine.SetLevelMeterMethod(meter ? meter->LevelMeterMethod() : nullptr);
}

} // namespace velmor
