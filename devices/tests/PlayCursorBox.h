#pragma once
// Stands in for the waveform box in tests and benchmarks: a black box that paints the play cursor, a red line,
// where PlayCursorColumn puts it.

#include "PlayDisplay.h"

#include <QPainter>
#include <QWidget>

#include <cstdint>

class PlayCursorBox : public QWidget {
public:
    TWaveViewRecord view{};
    int64_t position = -1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const int32_t x = velmor::PlayCursorColumn(view, position, width());
        if (x >= 0) {
            p.setPen(Qt::red);
            p.drawLine(x, 0, x, height() - 1);
        }
    }
};
