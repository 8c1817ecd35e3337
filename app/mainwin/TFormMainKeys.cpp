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
#include "ViewStore.h"
#include "WavePointer.h"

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
    // The step depends on the wave box's current width, so resizing the window changes how far
    // each key moves.
    return view::keyStep(v.ViewLength, format.BlockAlign, PaintBoxWaveShape->width());
}

// Horizontal panning goes through the pointer object with a direction of -1 or +1; vertical
// panning goes through the view store.
void TFormMain::MItemViewPanLeftClick() { pointer_->pan(-1); }
void TFormMain::MItemViewPanRightClick() { pointer_->pan(1); }

void TFormMain::MItemViewPanUpClick() { view_->verticalPan(-1); }
void TFormMain::MItemViewPanDownClick() { view_->verticalPan(1); }

void TFormMain::MItemViewScaleClick(int tag) {
    WaveObjectView active = manager_->ActiveView();
    // A negative length rejects the tag, just as a missing document does.
    const int64_t length = view::scaleLength(tag, PaintBoxWaveShape->width());
    if (active.NoActiveWave() || length < 0) return;
    TWaveRegionRecord r;
    active.GetRegion(r);
    // The new view starts at the selection start and spans length bytes, and every part of the
    // window is repainted.
    view_->storeView(r.SelStart, int64_t(r.SelStart) + length, rpAll);
    RefreshTimeFields();
}

void TFormMain::MItemViewVerticalZoomAllClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // The depth is clamped to 8..16 bits, so the range is 2^(bits-1)-1. Examples: 8 bits gives
    // 127, 16 gives 32767, and 24 is clamped to 16, giving 32767.
    const uint32_t bits = std::clamp<uint32_t>(format.BitsPerSample, 8, 16);
    v.VerticalOffset = 0;
    v.VerticalRange = double((int64_t(1) << (bits - 1)) - 1);
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    // The redraw flag makes the wave render again; only the wave and the vertical ruler are
    // repainted.
    manager_->SetRedrawWave(true);
    Repaint(rpWave | rpVRuler);
}

void TFormMain::MItemViewVerticalResetClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    active.GetView(v);
    // Only the offset is reset, and the vertical range stays as it was.
    v.VerticalOffset = 0;
    manager_->ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    manager_->SetRedrawWave(true);
    Repaint(rpWave | rpVRuler);
}

// ---- cursor and selection keys

void TFormMain::moveByKey(KeyMove move) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    TWaveViewRecord v;
    active.GetRegion(r);
    active.GetView(v);
    TWaveFormatRecord format;
    active.GetFormat(format);
    // D is the data length cut to whole frames. When step is 0, left and right moves leave the
    // cursor where it is.
    const int64_t D = view::wholeFrames(active.GetDataLength(), format.BlockAlign), step = keyStep();
    const int64_t S = r.SelStart, E = r.SelEnd, A = r.SelAnchor;
    // Each call wraps a WaveObjectView member such as ViewToBegin and applies it through the
    // manager's ChangeView.
    auto toView = [this](bool (WaveObjectView::*op)()) {
        manager_->ChangeView([op](WaveObjectView& w) { return (w.*op)(); });
    };
    if (move == KeyMove::PositionLeft) {
        if (S > 0) {
            // Clamped at 0. With S=100 and step=400, the cursor lands at 0.
            const int64_t c = std::max<int64_t>(S - step, 0);
            view_->storeSelection(c, c, c, false);
            // The view pans one step only when the new cursor falls before ViewStart.
            if (c < int64_t(v.ViewStart)) MItemViewPanRightClick();
        }
    } else if (move == KeyMove::PositionRight) {
        if (S < D) {
            // Clamped at D, the last whole frame.
            const int64_t c = std::min<int64_t>(S + step, D);
            view_->storeSelection(c, c, c, false);
            if (c > int64_t(v.ViewEnd)) MItemViewPanLeftClick();
        }
    } else if (move == KeyMove::PositionHome) {
        view_->storeSelection(0, 0, 0, false);
        toView(&WaveObjectView::ViewToBegin);
    } else if (move == KeyMove::PositionEnd) {
        view_->storeSelection(D, D, D, false);
        toView(&WaveObjectView::ViewToEnd);
    } else if (move == KeyMove::SelectLeft) {
        if (S > 0) {
            // The end moves only when the anchor is at the start and the selection is not empty.
            // Example: S=A=100, E=500 and step 50 give 100..450; with A=E=500 instead, S moves to
            // 50, giving 50..500.
            const bool endMoves = A == S && E != S;
            const int64_t moved = std::max<int64_t>((endMoves ? E : S) - step, 0);
            const view::Selection s = view::spanFromAnchor(endMoves ? S : E, moved);
            view_->storeSelection(s.start, s.end, A, false);
            if (s.start < int64_t(v.ViewStart)) MItemViewPanRightClick();
        }
    } else if (move == KeyMove::SelectRight) {
        if (S < D) {
            // Here an empty selection (A==S==E) also moves its end. Example: all three at 100 with
            // step 50 give 100..150.
            const bool endMoves = A == S;
            const int64_t moved = std::min<int64_t>((endMoves ? E : S) + step, D);
            const view::Selection s = view::spanFromAnchor(endMoves ? S : E, moved);
            view_->storeSelection(s.start, s.end, A, false);
            if (s.end > int64_t(v.ViewEnd)) MItemViewPanLeftClick();
        }
    } else if (move == KeyMove::SelectHome) {
        if (S > 0) {
            // The selection is stretched back to 0 and the anchor becomes 0; nothing happens when
            // the start is already 0.
            view_->storeSelection(0, E, 0, false);
            toView(&WaveObjectView::ViewToBegin);
        }
    } else if (move == KeyMove::SelectEnd) {
        // Unlike SelectHome, this runs even at the end and keeps the old anchor.
        view_->storeSelection(S, D, A, false);
        toView(&WaveObjectView::ViewToEnd);
    }
    // The time fields and command states are refreshed after every key, even one that moved
    // nothing.
    RefreshTimeFields();
    RefreshCommandStates();
}

// ---- clipboard slots, flushes

void TFormMain::MItemEditClipboardClick(int tag) {
    // Slots count from 1; an out-of-range tag or a missing array does nothing.
    if (!ClipboardArray || tag < 1 || tag > ClipboardArray->GetCount()) return;
    ClipboardArray->SetCurrentIndex(tag);
    actions_.value(QStringLiteral("MItemEditClipboard%1").arg(tag))->setChecked(true);
    // While the tab index is set, the blocker stops the tab widget emitting signals for the
    // change.
    const QSignalBlocker block(PageControlClipboardContent);
    // Tabs count from 0, so slot tag goes to tab tag-1.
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
    // The busy cursor is dropped whatever the result, but captions are refreshed only when the
    // purge reports it was done.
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
    // The new document takes the clipboard's format before the view shows all of it and the paste
    // goes in. The paste's result is not checked.
    const bool made = manager_->NewDefaultFile();
    if (made) {
        TWaveFormatRecord format;
        CurrentClipboard->GetFormat(format);
        manager_->ChangeView([&](WaveObjectView& v) { return v.SetFormat(format); });
        manager_->ChangeView([](WaveObjectView& v) { return v.DisplayAll(); });
        manager_->Paste();
    }
    // The busy cursor is dropped before any message, so the prompt never shows under it.
    SetBusyCursor(false);
    if (!made) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("无法再创建新文件"));
        return;
    }
    RefreshAll();
}

} // namespace velmor
