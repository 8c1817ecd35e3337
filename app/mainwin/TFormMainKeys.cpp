// The cursor and selection keys, panning, the view scales and the vertical view, and the clipboard slots with the
// clip and history flushes. The steps are ViewMath's; every result is stored through the document manager.
#include "TFormMain.h"

#include "PaintBox.h"
#include "Prompts.h"
#include "TClipboardArrayManager.h"
#include "TInternalClipboard.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"
#include "ViewMath.h"

#include <QAction>
#include <QTabWidget>

#include <algorithm>
#include <climits>

namespace velmor {

// Frames per pixel as whole frames, in bytes (0 when zoomed in below half a frame per pixel).
int64_t TFormMain::keyStep() const {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    return view::keyStep(v.ViewLength, format.BlockAlign, PaintBoxWaveShape->width());
}

// A horizontal ruler drag from the ruler's centre by a pixel (or by a pixel's worth of frames when the box is wider
// than the view), through the ruler's own steps: towards the left (-1) shows later audio.
void TFormMain::pan(int direction) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    active.GetView(v);
    if (int64_t(v.ViewLength) == active.GetDataLength()) return; // all in view: the ruler does not drag
    const int centre = PaintBoxHRuller->width() / 2;
    const int64_t pixels = view::panPixels(PaintBoxWaveShape->width(), v.ViewLength);
    horzDragging_ = true;
    dragX_ = centre;
    rulerStep(int(std::clamp<int64_t>(centre + direction * pixels, INT_MIN / 2, INT_MAX / 2)));
    horzDragging_ = false;
}

void TFormMain::MItemViewPanLeftClick() { pan(-1); }
void TFormMain::MItemViewPanRightClick() { pan(1); }

void TFormMain::verticalPan(int pixels) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    active.GetView(v);
    v.VerticalOffset += pixels;
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    Repaint(rpWave | rpVRuler);
}

void TFormMain::MItemViewPanUpClick() { verticalPan(-1); }
void TFormMain::MItemViewPanDownClick() { verticalPan(1); }

void TFormMain::MItemViewScaleClick(int tag) {
    WaveObjectView active = manager_->ActiveView();
    const int64_t length = view::scaleLength(tag, PaintBoxWaveShape->width());
    if (active.NoActiveWave() || length < 0) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    storeView(r.SelStart, int64_t(r.SelStart) + length, rpAll);
    RefreshTimeFields();
}

void TFormMain::MItemViewVerticalZoomAllClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    const uint32_t bits = std::clamp<uint32_t>(format.BitsPerSample, 8, 16);
    v.VerticalOffset = 0;
    v.VerticalRange = double((int64_t(1) << (bits - 1)) - 1);
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    manager_->SetRedrawWave(true);
    Repaint(rpWave | rpVRuler);
}

void TFormMain::MItemViewVerticalResetClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    active.GetView(v);
    v.VerticalOffset = 0;
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    manager_->SetRedrawWave(true);
    Repaint(rpWave | rpVRuler);
}

// ---- cursor and selection keys

void TFormMain::moveByKey(const char* command) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    TWaveViewRecord v;
    active.GetRegion(r);
    active.GetView(v);
    TWaveFormatRecord format;
    active.GetFormat(format);
    const int64_t D = view::wholeFrames(active.GetDataLength(), format.BlockAlign), step = keyStep();
    const int64_t S = r.SelStart, E = r.SelEnd, A = r.SelAnchor;
    const QLatin1String name(command);
    auto toView = [this](bool (WaveObjectView::*op)()) {
        manager_->ChangeView([op](WaveObjectView& w) { return (w.*op)(); });
    };
    if (name == QLatin1String("MItemEditPositionLeft")) {
        if (S > 0) {
            const int64_t c = std::max<int64_t>(S - step, 0);
            storeSelection(c, c, c, false);
            if (c < int64_t(v.ViewStart)) MItemViewPanRightClick();
        }
    } else if (name == QLatin1String("MItemEditPositionRight")) {
        if (S < D) {
            const int64_t c = std::min<int64_t>(S + step, D);
            storeSelection(c, c, c, false);
            if (c > int64_t(v.ViewEnd)) MItemViewPanLeftClick();
        }
    } else if (name == QLatin1String("MItemEditPositionHome")) {
        storeSelection(0, 0, 0, false);
        toView(&WaveObjectView::ViewToBegin);
    } else if (name == QLatin1String("MItemEditPositionEnd")) {
        storeSelection(D, D, D, false);
        toView(&WaveObjectView::ViewToEnd);
    } else if (name == QLatin1String("MItemEditSelectLeft")) {
        if (S > 0) {
            const bool endMoves = A == S && E != S;
            const int64_t moved = std::max<int64_t>((endMoves ? E : S) - step, 0);
            const view::Selection s = view::spanFromAnchor(endMoves ? S : E, moved);
            storeSelection(s.start, s.end, A, false);
            if (s.start < int64_t(v.ViewStart)) MItemViewPanRightClick();
        }
    } else if (name == QLatin1String("MItemEditSelectRight")) {
        if (S < D) {
            const bool endMoves = A == S;
            const int64_t moved = std::min<int64_t>((endMoves ? E : S) + step, D);
            const view::Selection s = view::spanFromAnchor(endMoves ? S : E, moved);
            storeSelection(s.start, s.end, A, false);
            if (s.end > int64_t(v.ViewEnd)) MItemViewPanLeftClick();
        }
    } else if (name == QLatin1String("MItemEditSelectHome")) {
        if (S > 0) {
            storeSelection(0, E, 0, false);
            toView(&WaveObjectView::ViewToBegin);
        }
    } else if (name == QLatin1String("MItemEditSelectEnd")) {
        storeSelection(S, D, A, false);
        toView(&WaveObjectView::ViewToEnd);
    }
    RefreshTimeFields();
    RefreshCommandStates();
}

// ---- clipboard slots, flushes

void TFormMain::MItemEditClipboardClick(int tag) {
    if (!ClipboardArray || tag < 1 || tag > ClipboardArray->GetCount()) return;
    ClipboardArray->SetCurrentIndex(tag);
    actions_.value(QStringLiteral("MItemEditClipboard%1").arg(tag))->setChecked(true);
    const QSignalBlocker block(PageControlClipboardContent);
    PageControlClipboardContent->setCurrentIndex(tag - 1);
    RefreshEditCaptions();
}

void TFormMain::MItemEditFlushClipboardClick() {
    if (!clipHasData()) return;
    SetBusyCursor(true);
    CurrentClipboard->Clear();
    SetBusyCursor(false);
    RefreshEditCaptions();
}

void TFormMain::MItemEditFlushURMDataClick() {
    SetBusyCursor(true);
    const bool done = manager_->PurgeUndoRedo();
    SetBusyCursor(false);
    if (done) RefreshEditCaptions();
}

void TFormMain::MItemEditPasteToNewClick() {
    if (!clipHasData()) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("剪贴板中无数据！"));
        return;
    }
    SetBusyCursor(true);
    const bool made = manager_->NewDefaultFile();
    if (made) {
        TWaveFormatRecord format;
        CurrentClipboard->GetFormat(format);
        manager_->ChangeView([&](WaveObjectView& v) { return v.SetFormat(format); });
        manager_->ChangeView([](WaveObjectView& v) { return v.DisplayAll(); });
        manager_->Paste();
    }
    SetBusyCursor(false);
    if (!made) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("无法再创建新文件"));
        return;
    }
    RefreshAll();
}

} // namespace velmor
