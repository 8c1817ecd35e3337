/*
 * Turns mouse and wheel input over the wave box, the two rulers and the overview bar into
 * selection and view changes, all stored through the view store. The constructor hooks each box's
 * mouse callbacks to the matching handler and installs an application-wide event filter for the
 * wheel. When a selection drag or a horizontal ruler drag leaves its box, a repeating timer
 * starts. Each tick reruns the same step (selectingStep or rulerStep) with the last pointer X
 * until the drag ends or the pointer comes back. The moves and the ticks share autoScrolling_,
 * autoScrollKind_ and autoScrollX_. Wheel deltas add up to whole notches, and each notch recentres
 * the view on the pointer and then zooms.
 */
#include "WavePointer.h"

#include "Length2Time.h"
#include "PaintBox.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"
#include "ViewMath.h"
#include "ViewStore.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velmor {

namespace {

// Packs the view's start and end into the range type that the view math functions take.
view::Range rangeOf(const TWaveViewRecord& v) { return {v.ViewStart, v.ViewEnd}; }

// Floors rather than truncates, so a pointer just left of the box (x = -0.5) gives -1, not 0, and
// the edge tests for auto-scroll see it as outside.
int mouseX(const QMouseEvent* e) { return int(std::floor(e->position().x())); }

// Every step of the pointer's arithmetic reads the active document's view and format together.
struct ViewAndFormat {
    TWaveViewRecord v;
    TWaveFormatRecord format;
};

// Reads both records from the same view handle, so the callers' structured bindings always get a
// matching pair.
ViewAndFormat viewAndFormat(const WaveObjectView& active) {
    ViewAndFormat out;
    active.GetView(out.v);
    active.GetFormat(out.format);
    return out;
}

} // namespace

// The handlers use 5 for idle rulers and the overview bar, 7 while the overview bar zoom-drags,
// and 8 while a drag is held.
QCursor WavePointer::ScreenCursor(int number) {
    switch (number) {
    case 5:
        return QCursor(Qt::OpenHandCursor); // HANDDRAG
    case 6:
        return QCursor(Qt::PointingHandCursor); // POPMENU
    case 7:
        return QCursor(Qt::SizeHorCursor); // ZOOMSELECT: an edge of the view follows
    case 8:
        return QCursor(Qt::ClosedHandCursor); // HANDDRAGGING
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

WavePointer::WavePointer(ViewStore& view, const TOptions& options, Boxes boxes, Commands commands, QWidget* window)
    : view_(view), options_(options), boxes_(boxes), commands_(std::move(commands)), window_(window) {
    // Idle rulers and the overview bar show the open hand; the wave box keeps its default cursor
    // until a press.
    for (PaintBox* box : {boxes_.hRuler, boxes_.vRuler, boxes_.position}) box->setCursor(ScreenCursor(5));
    boxes_.wave->OnMouseDown = [this](QMouseEvent* e) { PaintBoxWaveShapeMouseDown(e); };
    boxes_.wave->OnMouseMove = [this](QMouseEvent* e) { PaintBoxWaveShapeMouseMove(e); };
    boxes_.wave->OnMouseUp = [this](QMouseEvent* e) { PaintBoxWaveShapeMouseUp(e); };
    boxes_.wave->OnDblClick = [this](QMouseEvent* e) { PaintBoxWaveShapeDblClick(e); };
    boxes_.hRuler->OnMouseDown = [this](QMouseEvent* e) { PaintBoxHRullerMouseDown(e); };
    boxes_.hRuler->OnMouseMove = [this](QMouseEvent* e) { PaintBoxHRullerMouseMove(e); };
    boxes_.hRuler->OnMouseUp = [this](QMouseEvent* e) { PaintBoxHRullerMouseUp(e); };
    boxes_.vRuler->OnMouseDown = [this](QMouseEvent* e) { PaintBoxVRullerMouseDown(e); };
    boxes_.vRuler->OnMouseMove = [this](QMouseEvent* e) { PaintBoxVRullerMouseMove(e); };
    boxes_.vRuler->OnMouseUp = [this](QMouseEvent* e) { PaintBoxVRullerMouseUp(e); };
    // A double click on the vertical ruler runs only the window's vertical reset command.
    boxes_.vRuler->OnDblClick = [this](QMouseEvent*) { commands_.verticalReset(); };
    boxes_.position->OnMouseDown = [this](QMouseEvent* e) { PaintBoxPositionMouseDown(e); };
    boxes_.position->OnMouseMove = [this](QMouseEvent* e) { PaintBoxPositionMouseMove(e); };
    boxes_.position->OnMouseUp = [this](QMouseEvent* e) { PaintBoxPositionMouseUp(e); };
    // Parented to the window, so Qt deletes the timer with the window; it stays stopped until a
    // drag leaves its box.
    autoScrollTimer_ = new QTimer(window);
    autoScrollTimer_->setObjectName("AutoScrollTimer");
    autoScrollTimer_->setInterval(kAutoScrollMs);
    connect(autoScrollTimer_, &QTimer::timeout, this, &WavePointer::autoScrollTick);
    // The wheel belongs to the window wherever the pointer is over it, whichever child would take it.
    qApp->installEventFilter(this);
}

// ---- wave box

int64_t WavePointer::pointerPosition(int x) const {
    // Converts a box X into a byte position in the active data through the view math, using the
    // wave box's width, the current view range, the data length and the format's BlockAlign.
    WaveObjectView active = view_.manager().ActiveView();
    auto [v, format] = viewAndFormat(active);
    return view::alignedPointerPosition(x, boxes_.wave->width(), rangeOf(v), active.GetDataLength(), format.BlockAlign);
}

// Shows the position under the pointer as time text in the manager's view format, both as the
// box's tooltip and at once beside the pointer.
void WavePointer::showPositionHint(const QMouseEvent* e) {
    WaveObjectView active = view_.manager().ActiveView();
    auto [v, format] = viewAndFormat(active);
    // This position is not aligned; any negative value is clamped to 0 below before the unsigned
    // conversion for Length2Time.
    const int64_t at = view::pointerPosition(mouseX(e), boxes_.wave->width(), rangeOf(v));
    std::string text;
    Length2Time(uint64_t(std::max<int64_t>(at, 0)), format, view_.manager().FViewFormat, text);
    const QString hint = QString::fromStdString(text);
    boxes_.wave->setToolTip(hint);
    QToolTip::showText(e->globalPosition().toPoint(), hint, boxes_.wave);
}

void WavePointer::PaintBoxWaveShapeMouseDown(QMouseEvent* e) {
    WaveObjectView active = view_.manager().ActiveView();
    // Only left and right presses act, and only while a wave is open.
    if (active.NoActiveWave() || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)) return;
    // Consumes the one-shot flag that the double-click handler sets.
    if (ignoreNextMouseDown_) {
        ignoreNextMouseDown_ = false;
        return;
    }
    TWaveRegionRecord r;
    active.GetRegion(r);
    // The split cursor marks a selection drag; the release restores the default.
    boxes_.wave->setCursor(Qt::SplitHCursor);
    if (e->button() == Qt::LeftButton) {
        // A left press first stores a collapsed selection that keeps the old anchor, then one
        // collapsed at the aligned pointer position. Every store during the drag passes true and
        // the release passes false, and the move, release and tick handlers go on only while the
        // region reports Selecting.
        view_.storeSelection(0, 0, r.SelAnchor, true); // collapsed first, then the cursor
        const int64_t position = pointerPosition(mouseX(e));
        view_.storeSelection(position, position, position, true);
    } else {
        // A right press hands the current selection and the pointer position to extendNearerEnd
        // and stores what it returns, so it reshapes the existing selection instead of starting a
        // new one.
        const view::Selection s =
            view::extendNearerEnd({r.SelStart, r.SelEnd, r.SelAnchor}, pointerPosition(mouseX(e)));
        view_.storeSelection(s.start, s.end, s.anchor, true);
    }
    view_.refreshTimeFields();
    // A press always ends any auto-scroll still running from an earlier drag.
    stopAutoScroll();
}

// One step of a selection drag at X: scroll when at or beyond an edge, then span from the anchor to X.
void WavePointer::selectingStep(int x) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    auto [v, format] = viewAndFormat(active);
    const int width = boxes_.wave->width();
    const int64_t length = active.GetDataLength();
    // Bytes per pixel of the current view; it sets both the scroll amount and the mapping from X
    // to a position.
    const long double bpp = view::bytesPerPixel(v.ViewLength, width);
    // The steps are nonzero only at or beyond an edge. The view is shifted, stored, and read
    // again, so the span below uses the new ViewStart.
    if (const int64_t steps = view::autoScrollSteps(x, width)) {
        const view::Range moved =
            view::shiftView(rangeOf(v), view::autoScrollShift(steps, bpp), length, format.BlockAlign);
        view_.storeView(moved.start, moved.end, rpHRuler | rpPosition);
        active.GetView(v);
    } else {
        // Back inside the box: clearing the flag makes the next tick stop the timer, even before
        // the move handler runs.
        autoScrolling_ = false;
    }
    // The span always runs from the stored anchor to the dragged position, so dragging back past
    // the anchor turns the selection the other way.
    const view::Selection s =
        view::spanFromAnchor(r.SelAnchor, view::dragPosition(x, bpp, v.ViewStart, length, format.BlockAlign));
    view_.storeSelection(s.start, s.end, s.anchor, true);
    view_.refreshTimeFields();
}

void WavePointer::PaintBoxWaveShapeMouseMove(QMouseEvent* e) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    // Outside a selection drag, a move only shows the hint, and only when DisplayPosition is off;
    // during a drag the hint shows only when it is on.
    if (!r.Selecting) {
        if (!options_.DisplayPosition) showPositionHint(e);
        return;
    }
    if (options_.DisplayPosition) showPositionHint(e);
    const int x = mouseX(e);
    selectingStep(x);
    // Outside the box, the timer keeps stepping from this X while the pointer rests; a move back
    // inside stops it.
    if (x < 0 || x > boxes_.hRuler->width())
        startAutoScroll(AutoScroll::Wave, x);
    else
        stopAutoScroll();
}

void WavePointer::PaintBoxWaveShapeMouseUp(QMouseEvent* e) {
    // Stops the timer before any check, so a release ends auto-scroll even when no wave is open.
    stopAutoScroll();
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    if (!r.Selecting) return;
    boxes_.wave->unsetCursor();
    // The final span is recomputed from the release X. Its start is stored as the anchor, so after
    // a release the anchor is always the selection's left end.
    const view::Selection s = view::spanFromAnchor(r.SelAnchor, pointerPosition(mouseX(e)));
    view_.storeSelection(s.start, s.end, s.start, false);
    view_.refreshTimeFields();
    // Command states are refreshed only on release, not on every drag step.
    view_.refreshCommandStates();
}

// Qt sends the second press of a double click as this event alone; the window's own press that follows a double
// click is the one IgnoreNextMouseDown swallows.
void WavePointer::PaintBoxWaveShapeDblClick(QMouseEvent* e) {
    if (view_.manager().NoActiveWave()) return;
    // The direct mouse-down call below consumes this flag at once and changes nothing, so the
    // selection from selectAll stays.
    ignoreNextMouseDown_ = true;
    commands_.selectAll();
    PaintBoxWaveShapeMouseDown(e);
}

// ---- auto-scroll

void WavePointer::startAutoScroll(AutoScroll kind, int x) {
    // Each call refreshes the kind and the X that the tick will use. The timer starts only when it
    // is idle, so repeated moves outside do not restart its interval.
    autoScrolling_ = true;
    autoScrollKind_ = kind;
    autoScrollX_ = x;
    if (!autoScrollTimer_->isActive()) autoScrollTimer_->start();
}

void WavePointer::stopAutoScroll() {
    autoScrolling_ = false;
    autoScrollTimer_->stop();
}

void WavePointer::autoScrollTick() {
    TWaveRegionRecord r{};
    view_.manager().ActiveView().GetRegion(r);
    // A tick goes on only while its drag is still held: for a selection drag the region's
    // Selecting flag decides, for a ruler drag horzDragging_ does.
    const bool dragging = autoScrollKind_ == AutoScroll::Wave ? r.Selecting != 0 : horzDragging_;
    // The tick also ends when a move back inside has cleared autoScrolling_, or when the wave has
    // closed.
    if (!autoScrolling_ || !dragging || view_.manager().NoActiveWave()) {
        stopAutoScroll();
        return;
    }
    // Reuses the move handlers' steps with the last X, so a pointer resting outside keeps
    // scrolling every kAutoScrollMs.
    if (autoScrollKind_ == AutoScroll::Wave)
        selectingStep(autoScrollX_);
    else
        rulerStep(autoScrollX_);
}

// ---- horizontal ruler

void WavePointer::PaintBoxHRullerMouseDown(QMouseEvent* e) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave() || e->button() != Qt::LeftButton) return;
    TWaveViewRecord v;
    active.GetView(v);
    if (int64_t(v.ViewLength) == active.GetDataLength()) return; // all in view: nothing to drag
    horzDragging_ = true;
    // Remembers the press X; rulerStep measures each shift from it.
    dragX_ = mouseX(e);
    boxes_.hRuler->setCursor(ScreenCursor(8));
    stopAutoScroll();
}

void WavePointer::rulerStep(int x) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    auto [v, format] = viewAndFormat(active);
    // old is the last X that was inside the ruler; the shift is computed from old to x.
    const int old = dragX_, width = boxes_.hRuler->width();
    // Only an X strictly inside the ruler becomes the new reference. Outside it, dragX_ keeps the
    // last inside X, so each tick repeats the same shift and the view keeps scrolling; clearing
    // autoScrolling_ inside lets the next tick stop the timer.
    if (x > 0 && x < width) {
        dragX_ = x;
        autoScrolling_ = false;
    }
    view_.shiftView(view::rulerDragShift(v.ViewLength, format.BlockAlign, old, x, boxes_.wave->width(), width));
}

void WavePointer::PaintBoxHRullerMouseMove(QMouseEvent* e) {
    if (!horzDragging_ || view_.manager().NoActiveWave()) return;
    const int x = mouseX(e);
    rulerStep(x);
    if (x < 0 || x > boxes_.hRuler->width())
        startAutoScroll(AutoScroll::Ruler, x);
    else
        stopAutoScroll();
}

void WavePointer::PaintBoxHRullerMouseUp(QMouseEvent*) {
    stopAutoScroll();
    horzDragging_ = false;
    boxes_.hRuler->setCursor(ScreenCursor(5));
}

// ---- vertical ruler

void WavePointer::PaintBoxVRullerMouseDown(QMouseEvent* e) {
    if (view_.manager().NoActiveWave() || e->button() != Qt::LeftButton) return;
    vertDragging_ = true;
    // Truncates instead of flooring; y only feeds a difference.
    dragY_ = int(e->position().y());
    boxes_.vRuler->setCursor(ScreenCursor(8));
}

void WavePointer::PaintBoxVRullerMouseMove(QMouseEvent* e) {
    if (!vertDragging_) return;
    const int y = int(e->position().y());
    // Pans by the pixel difference since the last move; updating dragY_ afterwards makes each move
    // apply only its own increment.
    view_.verticalPan(y - dragY_);
    dragY_ = y; // the wave follows the pointer
}

void WavePointer::PaintBoxVRullerMouseUp(QMouseEvent*) {
    vertDragging_ = false;
    boxes_.vRuler->setCursor(ScreenCursor(5));
}

// ---- overview bar

void WavePointer::PaintBoxPositionMouseDown(QMouseEvent* e) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    if (e->button() == Qt::RightButton) {
        // A right press starts a zoom drag and applies it at the press position at once, through
        // the move handler.
        boxes_.position->setCursor(ScreenCursor(7));
        zoomDragging_ = true;
        PaintBoxPositionMouseMove(e);
        return;
    }
    if (e->button() != Qt::LeftButton) return; // the middle button does nothing
    // The dragging-hand cursor is set even when all the data is in view and no drag starts; the
    // release resets it.
    boxes_.position->setCursor(ScreenCursor(8));
    TWaveViewRecord v;
    active.GetView(v);
    if (int64_t(v.ViewLength) == active.GetDataLength()) return;
    horzDragging_ = true;
    dragX_ = mouseX(e);
}

void WavePointer::PaintBoxPositionMouseMove(QMouseEvent* e) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave() || (!zoomDragging_ && !horzDragging_)) return;
    auto [v, format] = viewAndFormat(active);
    const int x = mouseX(e), width = boxes_.position->width();
    const int64_t length = active.GetDataLength();
    if (zoomDragging_) {
        // Rebuilds the range from X against the yellow marker's pixel edges, PositionLeft and
        // PositionRight, which PaintPosition writes into the view each time it redraws the bar.
        const view::Range r = view::zoomDrag(rangeOf(v), x, width, length, v.PositionLeft, v.PositionRight);
        view_.storeView(r.start, r.end, rpAll);
        view_.refreshTimeFields();
        return;
    }
    // The shift runs from the previous X to this one and is applied negated; dragX_ advances, so
    // each move applies only its own increment.
    const int64_t shift = view::overviewDragShift(dragX_, x, width, length, format.BlockAlign);
    dragX_ = x;
    view_.shiftView(-shift);
}

void WavePointer::PaintBoxPositionMouseUp(QMouseEvent* e) {
    boxes_.position->setCursor(ScreenCursor(5));
    zoomDragging_ = false;
    // Any release ends a zoom drag; only a left release ends the pan drag.
    if (e->button() == Qt::LeftButton) horzDragging_ = false;
}

// ---- wheel

void WavePointer::FormMouseWheel(QPoint global, int delta) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    auto [v, format] = viewAndFormat(active);
    // Centred on a position outside the data, the view is held inside it with its length kept, not cut short.
    const int x = boxes_.wave->mapFromGlobal(global).x();
    const view::Range centred = view::wheelCentre(rangeOf(v), x, boxes_.wave->width());
    const view::Range held =
        view::shiftView(rangeOf(v), centred.start - v.ViewStart, active.GetDataLength(), format.BlockAlign);
    view_.storeView(held.start, held.end, rpAll);
    // The zoom runs after the centred view is stored, so it acts on the recentred range; positive
    // notches zoom in.
    view_.change(delta > 0 ? &WaveObjectView::ZoomIn : &WaveObjectView::ZoomOut);
}

// Deltas are summed to whole notches of 120 (touchpads send small ones); sideways turns are not zooms.
void WavePointer::wheel(QWheelEvent* e) {
    // Accepted even when dy is zero, so sideways scrolling never reaches a child widget.
    e->accept();
    const int dy = e->angleDelta().y();
    if (dy == 0) return;
    if ((wheelDelta_ > 0) != (dy > 0)) wheelDelta_ = 0; // a turn the other way starts afresh
    wheelDelta_ += dy;
    // For example, three touchpad events of 50 sum to 150, which gives one notch of 120 and keeps
    // 30. A following -40 first resets the sum and leaves -40. A single delta of 240 makes two
    // FormMouseWheel calls.
    while (std::abs(wheelDelta_) >= 120) {
        const int notch = wheelDelta_ > 0 ? 120 : -120;
        wheelDelta_ -= notch;
        FormMouseWheel(e->globalPosition().toPoint(), notch);
    }
}

bool WavePointer::eventFilter(QObject* watched, QEvent* e) {
    // Every other event passes on untouched.
    if (e->type() != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Not while the window takes no input (a plug-in run, a save): a disabled widget gets no wheel.
    if (!widget || widget->window() != window_ || !widget->isEnabled()) return false;
    // Returning true stops the wheel from also reaching the widget under the pointer.
    wheel(static_cast<QWheelEvent*>(e));
    return true;
}

// A horizontal ruler drag from the ruler's centre by a pixel (or by a pixel's worth of frames when the box is wider
// than the view), through the ruler's own steps.
void WavePointer::pan(int direction) {
    WaveObjectView active = view_.manager().ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    active.GetView(v);
    if (int64_t(v.ViewLength) == active.GetDataLength()) return; // all in view: the ruler does not drag
    const int centre = boxes_.hRuler->width() / 2;
    const int64_t pixels = view::panPixels(boxes_.wave->width(), v.ViewLength);
    // dragX_ is set to the centre so the step measures its shift from there; horzDragging_ is
    // lowered again afterwards, so no ruler drag stays in force.
    horzDragging_ = true;
    dragX_ = centre;
    // The clamp keeps the target inside int range even for a huge pixel count. Example: centre
    // 400, pixels 3 and direction -1 give x = 397.
    rulerStep(int(std::clamp<int64_t>(centre + direction * pixels, INT_MIN / 2, INT_MAX / 2)));
    horzDragging_ = false;
}

} // namespace velmor
