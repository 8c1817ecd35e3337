// The pointer over the main window: selecting on the wave box (with auto-scroll while the pointer rests outside),
// the drags of the two rulers and of the overview bar, the wheel anywhere over the window, and the screen cursors
// of these areas. The arithmetic is ViewMath's; every result is stored through the document manager, which
// normalises it. One timer repeats an auto-scroll step while a drag rests outside its area; a move back inside or
// the release stops it.
#include "TFormMain.h"

#include "Length2Time.h"
#include "PaintBox.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"
#include "ViewMath.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

// Clamping before narrowing keeps positions from wrapping: a computed -5 is stored as 0, and
// anything above 4294967295 is stored as UINT32_MAX.
uint32_t toRecord(int64_t value) { return uint32_t(std::clamp<int64_t>(value, 0, UINT32_MAX)); }

// Only the start and end go into the range. storeView and storeSelection derive the length again
// from what they store.
view::Range rangeOf(const TWaveViewRecord& v) { return {v.ViewStart, v.ViewEnd}; }

int mouseX(const QMouseEvent* e) { return int(std::floor(e->position().x())); }

} // namespace

// Numbers outside 5 to 8 fall back to the arrow. The drag handlers switch between 5 at rest and 8
// while dragging, and use 7 for the zoom drag on the overview bar.
QCursor TFormMain::ScreenCursor(int number) {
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

void TFormMain::setupPointer() {
    for (PaintBox* box : {PaintBoxHRuller, PaintBoxVRuller, PaintBoxPosition}) box->setCursor(ScreenCursor(5));
    PgCtrlFileList->setCursor(ScreenCursor(6));
    findChild<QWidget*>("PanelWorkingInfo")->setCursor(ScreenCursor(6));
    // According to RefreshStatusBar, these panels show the sample rate, bits, channels and the
    // free-space or file-size text. They get the pointing hand that 6 stands for.
    for (int i : {2, 3, 4, 6}) panels_[i]->setCursor(ScreenCursor(6));
    PaintBoxWaveShape->OnMouseDown = [this](QMouseEvent* e) { PaintBoxWaveShapeMouseDown(e); };
    PaintBoxWaveShape->OnMouseMove = [this](QMouseEvent* e) { PaintBoxWaveShapeMouseMove(e); };
    PaintBoxWaveShape->OnMouseUp = [this](QMouseEvent* e) { PaintBoxWaveShapeMouseUp(e); };
    PaintBoxWaveShape->OnDblClick = [this](QMouseEvent* e) { PaintBoxWaveShapeDblClick(e); };
    PaintBoxHRuller->OnMouseDown = [this](QMouseEvent* e) { PaintBoxHRullerMouseDown(e); };
    PaintBoxHRuller->OnMouseMove = [this](QMouseEvent* e) { PaintBoxHRullerMouseMove(e); };
    PaintBoxHRuller->OnMouseUp = [this](QMouseEvent* e) { PaintBoxHRullerMouseUp(e); };
    PaintBoxVRuller->OnMouseDown = [this](QMouseEvent* e) { PaintBoxVRullerMouseDown(e); };
    PaintBoxVRuller->OnMouseMove = [this](QMouseEvent* e) { PaintBoxVRullerMouseMove(e); };
    PaintBoxVRuller->OnMouseUp = [this](QMouseEvent* e) { PaintBoxVRullerMouseUp(e); };
    // A double click on the vertical ruler resets the vertical view through the menu command, not
    // through the drag handlers.
    PaintBoxVRuller->OnDblClick = [this](QMouseEvent*) { MItemViewVerticalResetClick(); };
    PaintBoxPosition->OnMouseDown = [this](QMouseEvent* e) { PaintBoxPositionMouseDown(e); };
    PaintBoxPosition->OnMouseMove = [this](QMouseEvent* e) { PaintBoxPositionMouseMove(e); };
    PaintBoxPosition->OnMouseUp = [this](QMouseEvent* e) { PaintBoxPositionMouseUp(e); };
    // The timer must exist before the first press arrives. Every press, move and release handler
    // here calls stopAutoScroll or startAutoScroll, and both use it.
    autoScrollTimer_ = new QTimer(this);
    autoScrollTimer_->setObjectName("AutoScrollTimer");
    autoScrollTimer_->setInterval(kAutoScrollMs);
    connect(autoScrollTimer_, &QTimer::timeout, this, &TFormMain::autoScrollTick);
    // The wheel belongs to the window wherever the pointer is over it, whichever child would take it.
    qApp->installEventFilter(this);
    // Installing the filter on the application lets this window see events addressed to every
    // object in the program.
    setupSidePane();
}

// ---- storing

void TFormMain::storeView(int64_t start, int64_t end, uint32_t parts) {
    // The whole record is read first so that fields other than the start, end and length keep
    // their values. The length is derived: start 100 and end 400 give 300, and an end below the
    // start gives 0 instead of wrapping.
    TWaveViewRecord v;
    manager_->ActiveView().GetView(v);
    v.ViewStart = toRecord(start);
    v.ViewEnd = toRecord(end);
    v.ViewLength = v.ViewEnd >= v.ViewStart ? v.ViewEnd - v.ViewStart : 0;
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    manager_->SetRedrawWave(true);
    Repaint(parts);
}

// The region is read first for the same reason. Start 10 and end 4 store a length of 0. Selecting
// is 1 during a drag. It is 0 after the release, and autoScrollTick reads that to stop a wave
// auto-scroll.
void TFormMain::storeSelection(int64_t start, int64_t end, int64_t anchor, bool selecting) {
    TWaveRegionRecord r;
    manager_->ActiveView().GetRegion(r);
    r.SelStart = toRecord(start);
    r.SelEnd = toRecord(end);
    r.SelLength = r.SelEnd >= r.SelStart ? r.SelEnd - r.SelStart : 0;
    r.SelAnchor = toRecord(anchor);
    r.Selecting = selecting ? 1 : 0;
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetRegion(r); });
    manager_->SetRedrawWave(true);
    Repaint(rpWave);
}

void TFormMain::shiftView(int64_t shift) {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // The data length and block alignment go with the shift, so view::shiftView can keep the moved
    // range within the data and on whole blocks.
    const view::Range moved = view::shiftView(rangeOf(v), shift, active.GetDataLength(), format.BlockAlign);
    storeView(moved.start, moved.end, rpAll);
    RefreshTimeFields();
}

// ---- wave box

int64_t TFormMain::pointerPosition(int x) const {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // This is the aligned variant, given the data length and block alignment, unlike the plain
    // position used for the hint.
    return view::alignedPointerPosition(x, PaintBoxWaveShape->width(), rangeOf(v), active.GetDataLength(),
                                        format.BlockAlign);
}

void TFormMain::showPositionHint(const QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // The hint uses the unaligned position, and a negative result is raised to 0 because
    // Length2Time takes an unsigned value.
    const int64_t at = view::pointerPosition(mouseX(e), PaintBoxWaveShape->width(), rangeOf(v));
    std::string text;
    Length2Time(uint64_t(std::max<int64_t>(at, 0)), format, manager_->FViewFormat, text);
    const QString hint = QString::fromStdString(text);
    PaintBoxWaveShape->setToolTip(hint);
    // Setting the tool tip and also calling showText makes the hint follow the pointer on every
    // move, without waiting for the tool-tip delay.
    QToolTip::showText(e->globalPosition().toPoint(), hint, PaintBoxWaveShape);
}

void TFormMain::PaintBoxWaveShapeMouseDown(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    // The button test comes before the flag test, so a middle press or a press with no wave never
    // consumes ignoreNextMouseDown_.
    if (active.NoActiveWave() || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)) return;
    // On the call made from PaintBoxWaveShapeDblClick this branch is taken. The select-all region
    // stays, instead of collapsing to the pointer.
    if (ignoreNextMouseDown_) {
        ignoreNextMouseDown_ = false;
        return;
    }
    TWaveRegionRecord r;
    active.GetRegion(r);
    PaintBoxWaveShape->setCursor(Qt::SplitHCursor);
    if (e->button() == Qt::LeftButton) {
        // With the left button, the press position becomes start, end and anchor together.
        // Selecting is set, so later moves span from this anchor.
        storeSelection(0, 0, r.SelAnchor, true); // collapsed first, then the cursor
        const int64_t position = pointerPosition(mouseX(e));
        storeSelection(position, position, position, true);
    } else {
        // With the right button, the current selection and the pointer position go to
        // extendNearerEnd, and the drag continues from the anchor it returns.
        const view::Selection s =
            view::extendNearerEnd({r.SelStart, r.SelEnd, r.SelAnchor}, pointerPosition(mouseX(e)));
        storeSelection(s.start, s.end, s.anchor, true);
    }
    RefreshTimeFields();
    // A new press ends any auto-scroll left over from an earlier drag.
    stopAutoScroll();
}

// One step of a selection drag at X: scroll when at or beyond an edge, then span from the anchor to X.
void TFormMain::selectingStep(int x) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetRegion(r);
    active.GetView(v);
    active.GetFormat(format);
    const int width = PaintBoxWaveShape->width();
    const int64_t length = active.GetDataLength();
    // One bytes-per-pixel figure serves both the scroll shift and the drag position, so both use
    // the same scale.
    const long double bpp = view::bytesPerPixel(v.ViewLength, width);
    // A nonzero step count moves the view. Only the ruler and the overview bar are repainted here,
    // because storeSelection repaints the wave. The view is then read again so that dragPosition
    // uses the moved start; with the old start, the selection end would lag one step behind the
    // scroll.
    if (const int64_t steps = view::autoScrollSteps(x, width)) {
        const view::Range moved =
            view::shiftView(rangeOf(v), view::autoScrollShift(steps, bpp), length, format.BlockAlign);
        storeView(moved.start, moved.end, rpHRuler | rpPosition);
        active.GetView(v);
    } else {
        // Clearing the flag makes the next autoScrollTick stop the timer.
        autoScrolling_ = false;
    }
    // The position goes through spanFromAnchor with the stored anchor, so dragging left of the
    // anchor selects from the pointer up to the anchor.
    const view::Selection s =
        view::spanFromAnchor(r.SelAnchor, view::dragPosition(x, bpp, v.ViewStart, length, format.BlockAlign));
    storeSelection(s.start, s.end, s.anchor, true);
    RefreshTimeFields();
}

void TFormMain::PaintBoxWaveShapeMouseMove(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    // Outside a drag, the hint shows only when DisplayPosition is off. During a drag, it shows
    // only when the option is on.
    if (!r.Selecting) {
        if (!options_.DisplayPosition) showPositionHint(e);
        return;
    }
    if (options_.DisplayPosition) showPositionHint(e);
    const int x = mouseX(e);
    selectingStep(x);
    // The stored x is reused by every tick until the next move, so scrolling continues while the
    // pointer rests outside. The bounds come from the horizontal ruler's width.
    if (x < 0 || x > PaintBoxHRuller->width())
        startAutoScroll(AutoScroll::Wave, x);
    else
        stopAutoScroll();
}

void TFormMain::PaintBoxWaveShapeMouseUp(QMouseEvent* e) {
    stopAutoScroll();
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    // A release with no selecting drag, such as after a swallowed press, changes nothing.
    if (!r.Selecting) return;
    PaintBoxWaveShape->unsetCursor();
    const view::Selection s = view::spanFromAnchor(r.SelAnchor, pointerPosition(mouseX(e)));
    // On release the anchor becomes the start and Selecting is cleared. Command states are
    // refreshed because the selection length decides cut, copy, delete and paste-mix.
    storeSelection(s.start, s.end, s.start, false);
    RefreshTimeFields();
    RefreshCommandStates();
}

// Qt sends the second press of a double click as this event alone; the window's own press that follows a double
// click is the one IgnoreNextMouseDown swallows.
void TFormMain::PaintBoxWaveShapeDblClick(QMouseEvent* e) {
    if (manager_->NoActiveWave()) return;
    // The flag is set before the select-all and the press call. The press call then consumes it,
    // so that call ends without changing the region.
    ignoreNextMouseDown_ = true;
    MItemEditSelectAllClick();
    PaintBoxWaveShapeMouseDown(e);
}

// ---- auto-scroll

void TFormMain::startAutoScroll(AutoScroll kind, int x) {
    autoScrolling_ = true;
    autoScrollKind_ = kind;
    autoScrollX_ = x;
    // Each move outside updates the kind and x. The timer is started only when idle, so repeated
    // moves do not restart its interval.
    if (!autoScrollTimer_->isActive()) autoScrollTimer_->start();
}

void TFormMain::stopAutoScroll() {
    autoScrolling_ = false;
    autoScrollTimer_->stop();
}

void TFormMain::autoScrollTick() {
    TWaveRegionRecord r{};
    manager_->ActiveView().GetRegion(r);
    // A wave auto-scroll lasts only while the region's Selecting flag is set. A ruler one lasts
    // only while horzDragging_ is set.
    const bool dragging = autoScrollKind_ == AutoScroll::Wave ? r.Selecting != 0 : horzDragging_;
    if (!autoScrolling_ || !dragging || manager_->NoActiveWave()) {
        stopAutoScroll();
        return;
    }
    if (autoScrollKind_ == AutoScroll::Wave)
        selectingStep(autoScrollX_);
    else
        rulerStep(autoScrollX_);
}

// ---- horizontal ruler

void TFormMain::PaintBoxHRullerMouseDown(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || e->button() != Qt::LeftButton) return;
    TWaveViewRecord v;
    active.GetView(v);
    // When the view already covers all the data there is nothing to drag, so no drag starts.
    if (int64_t(v.ViewLength) == active.GetDataLength()) return; // all in view: nothing to drag
    horzDragging_ = true;
    dragX_ = mouseX(e);
    PaintBoxHRuller->setCursor(ScreenCursor(8));
    stopAutoScroll();
}

void TFormMain::rulerStep(int x) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // dragX_ advances only while x lies strictly inside the ruler. Outside, it stays at the last
    // inside position, so each tick repeats the same shift. For example, with dragX_ at 10 and the
    // pointer at -20, every tick shifts by the distance from 10 to -20.
    const int old = dragX_, width = PaintBoxHRuller->width();
    if (x > 0 && x < width) {
        dragX_ = x;
        autoScrolling_ = false;
    }
    // The shift is computed from the view length, the block alignment, the old and new x, and the
    // widths of both the wave box and the ruler.
    shiftView(view::rulerDragShift(v.ViewLength, format.BlockAlign, old, x, PaintBoxWaveShape->width(), width));
}

void TFormMain::PaintBoxHRullerMouseMove(QMouseEvent* e) {
    if (!horzDragging_ || manager_->NoActiveWave()) return;
    const int x = mouseX(e);
    rulerStep(x);
    if (x < 0 || x > PaintBoxHRuller->width())
        startAutoScroll(AutoScroll::Ruler, x);
    else
        stopAutoScroll();
}

void TFormMain::PaintBoxHRullerMouseUp(QMouseEvent*) {
    stopAutoScroll();
    // The release ends the drag and puts back the open hand.
    horzDragging_ = false;
    PaintBoxHRuller->setCursor(ScreenCursor(5));
}

// ---- vertical ruler

void TFormMain::PaintBoxVRullerMouseDown(QMouseEvent* e) {
    if (manager_->NoActiveWave() || e->button() != Qt::LeftButton) return;
    vertDragging_ = true;
    dragY_ = int(e->position().y());
    PaintBoxVRuller->setCursor(ScreenCursor(8));
}

void TFormMain::PaintBoxVRullerMouseMove(QMouseEvent* e) {
    if (!vertDragging_) return;
    const int y = int(e->position().y());
    // dragY_ is updated after each pan, so every move pans by its own step only. A move from 50 to
    // 53 pans by 3.
    verticalPan(y - dragY_);
    dragY_ = y; // the wave follows the pointer
}

void TFormMain::PaintBoxVRullerMouseUp(QMouseEvent*) {
    vertDragging_ = false;
    PaintBoxVRuller->setCursor(ScreenCursor(5));
}

// ---- overview bar

void TFormMain::PaintBoxPositionMouseDown(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    if (e->button() == Qt::RightButton) {
        PaintBoxPosition->setCursor(ScreenCursor(7));
        zoomDragging_ = true;
        // Running the move handler at once makes the press position take effect without waiting
        // for a move.
        PaintBoxPositionMouseMove(e);
        return;
    }
    if (e->button() != Qt::LeftButton) return; // the middle button does nothing
    // The closed hand is set before the whole-view check, so it shows even when no drag starts.
    PaintBoxPosition->setCursor(ScreenCursor(8));
    TWaveViewRecord v;
    active.GetView(v);
    if (int64_t(v.ViewLength) == active.GetDataLength()) return;
    horzDragging_ = true;
    dragX_ = mouseX(e);
}

void TFormMain::PaintBoxPositionMouseMove(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || (!zoomDragging_ && !horzDragging_)) return;
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    const int x = mouseX(e), width = PaintBoxPosition->width();
    const int64_t length = active.GetDataLength();
    if (zoomDragging_) {
        // A zoom drag moves an edge of the view using the pointer, the bar width, the data length
        // and the view record's PositionLeft and PositionRight.
        const view::Range r = view::zoomDrag(rangeOf(v), x, width, length, v.PositionLeft, v.PositionRight);
        storeView(r.start, r.end, rpAll);
        RefreshTimeFields();
        return;
    }
    // dragX_ moves with each step so shifts do not add up. The result is negated before it is
    // applied.
    const int64_t shift = view::overviewDragShift(dragX_, x, width, length, format.BlockAlign);
    dragX_ = x;
    shiftView(-shift);
}

void TFormMain::PaintBoxPositionMouseUp(QMouseEvent* e) {
    PaintBoxPosition->setCursor(ScreenCursor(5));
    zoomDragging_ = false;
    // The zoom drag always ends here. The horizontal drag ends only on a left release, so a right
    // release during a left drag leaves it running.
    if (e->button() == Qt::LeftButton) horzDragging_ = false;
}

// ---- wheel

void TFormMain::FormMouseWheel(QPoint global, int delta) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // Centred on a position outside the data, the view is held inside it with its length kept, not cut short.
    const int x = PaintBoxWaveShape->mapFromGlobal(global).x();
    // The centred range only supplies a new start. Passing the difference of starts through
    // shiftView keeps the length and keeps the range inside the data, as the comment above says.
    const view::Range centred = view::wheelCentre(rangeOf(v), x, PaintBoxWaveShape->width());
    const view::Range held =
        view::shiftView(rangeOf(v), centred.start - v.ViewStart, active.GetDataLength(), format.BlockAlign);
    storeView(held.start, held.end, rpAll);
    // A positive notch zooms in and a negative one zooms out, after the view has been re-centred.
    viewCommand(delta > 0 ? &WaveObjectView::ZoomIn : &WaveObjectView::ZoomOut);
}

// Deltas are summed to whole notches of 120 (touchpads send small ones); sideways turns are not zooms.
void TFormMain::wheelEvent(QWheelEvent* e) {
    e->accept();
    const int dy = e->angleDelta().y();
    if (dy == 0) return;
    // A change of direction discards the remainder. With 60 stored and then -30, the sum restarts
    // at -30, not 30.
    if ((wheelDelta_ > 0) != (dy > 0)) wheelDelta_ = 0; // a turn the other way starts afresh
    wheelDelta_ += dy;
    // Two deltas of 80 sum to 160, which gives one zoom with 40 kept. A single delta of 360 gives
    // three zooms.
    while (std::abs(wheelDelta_) >= 120) {
        const int notch = wheelDelta_ > 0 ? 120 : -120;
        wheelDelta_ -= notch;
        FormMouseWheel(e->globalPosition().toPoint(), notch);
    }
}

bool TFormMain::filterWheel(QObject* watched, QEvent* e) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Not while the window takes no input (a plug-in run, a save): a disabled widget gets no wheel.
    if (!widget || widget->window() != this || !widget->isEnabled()) return false;
    wheelEvent(static_cast<QWheelEvent*>(e));
    return true;
}

} // namespace velmor
