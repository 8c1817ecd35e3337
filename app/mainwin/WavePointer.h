#pragma once
// The pointer over the main window's wave area: selecting on the wave box (with auto-scroll while the pointer rests
// outside), the drags of the two rulers and of the overview bar, the wheel anywhere over the window, and the screen
// cursors of these areas. The arithmetic is ViewMath's; every result is stored through the view store. One timer
// repeats an auto-scroll step while a drag rests outside its area; a move back inside or the release stops it.

#include <QObject>

#include <cstdint>
#include <functional>

class QCursor;
class QMouseEvent;
class QPoint;
class QTimer;
class QWheelEvent;
class QWidget;
class TOptions;

namespace velmor {

class PaintBox;
class ViewStore;

class WavePointer : public QObject {
public:
    // The four boxes the pointer works on; they outlive it.
    struct Boxes {
        PaintBox* wave = nullptr;
        PaintBox* hRuler = nullptr;
        PaintBox* vRuler = nullptr;
        PaintBox* position = nullptr;
    };
    // The window's commands a double click runs.
    struct Commands {
        std::function<void()> selectAll;     // on the wave
        std::function<void()> verticalReset; // on the vertical ruler
    };

    // Takes the boxes' mouse events, and the wheel of every enabled widget of window.
    WavePointer(ViewStore& view, const TOptions& options, Boxes boxes, Commands commands, QWidget* window);

    // A drag resting outside its area repeats its step from one timer, every kAutoScrollMs.
    static constexpr int kAutoScrollMs = 30;
    bool autoScrolling() const { return autoScrolling_; }
    // Screen cursors 5..8: hand, pop-up, zoom, dragging hand; any other number the arrow.
    static QCursor ScreenCursor(int number);

    void PaintBoxWaveShapeMouseDown(QMouseEvent* e);
    void PaintBoxWaveShapeMouseMove(QMouseEvent* e);
    void PaintBoxWaveShapeMouseUp(QMouseEvent* e);
    void PaintBoxWaveShapeDblClick(QMouseEvent* e);
    // Rulers and overview bar (a horizontal ruler drag resting outside the ruler scrolls on like a selection).
    void PaintBoxHRullerMouseDown(QMouseEvent* e);
    void PaintBoxHRullerMouseMove(QMouseEvent* e);
    void PaintBoxHRullerMouseUp(QMouseEvent* e);
    void PaintBoxVRullerMouseDown(QMouseEvent* e);
    void PaintBoxVRullerMouseMove(QMouseEvent* e);
    void PaintBoxVRullerMouseUp(QMouseEvent* e);
    void PaintBoxPositionMouseDown(QMouseEvent* e);
    void PaintBoxPositionMouseMove(QMouseEvent* e);
    void PaintBoxPositionMouseUp(QMouseEvent* e);
    // The wheel anywhere over the window: centre the view on the pointer, then zoom in (away) or out.
    void FormMouseWheel(QPoint global, int delta);
    // A wheel event of the window: summed to whole notches, each a FormMouseWheel.
    void wheel(QWheelEvent* e);
    // A horizontal ruler drag from the ruler's centre by a pixel's worth: towards the left (-1) shows later audio.
    void pan(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class AutoScroll { Wave, Ruler };
    int64_t pointerPosition(int x) const;
    void showPositionHint(const QMouseEvent* e);
    void selectingStep(int x);
    void rulerStep(int x);
    void startAutoScroll(AutoScroll kind, int x);
    void stopAutoScroll();
    void autoScrollTick();

    ViewStore& view_;
    const TOptions& options_;
    Boxes boxes_;
    Commands commands_;
    QWidget* window_;
    bool ignoreNextMouseDown_ = false;
    // Drags of the rulers and the overview bar, from the press to the release.
    bool horzDragging_ = false, vertDragging_ = false, zoomDragging_ = false;
    int dragX_ = 0, dragY_ = 0;
    QTimer* autoScrollTimer_ = nullptr; // a child of the window
    bool autoScrolling_ = false;
    AutoScroll autoScrollKind_ = AutoScroll::Wave;
    int autoScrollX_ = 0;
    int wheelDelta_ = 0; // wheel turns not yet a whole notch
};

} // namespace velmor
