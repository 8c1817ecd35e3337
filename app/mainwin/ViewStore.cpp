/*
 * Writes view and selection changes of the active document through the manager. Each store reads
 * the current record and puts in positions clamped to 0..INT32_MAX. It derives the length, hands
 * the record to ChangeView, marks the wave for redraw and repaints through the callbacks the
 * window supplied. shiftView and verticalPan build on the same path. change runs any view
 * operation that returns bool, and it refreshes the time texts only when that operation reports a
 * change.
 */
#include "ViewStore.h"

#include "TWaveObjectManager.h"
#include "ViewMath.h"

#include <algorithm>
#include <climits>

namespace velmor {

namespace {

// The records hold signed 32-bit positions: a value past INT32_MAX would read as negative and land at 0, so a typed
// length past the data would collapse the selection or view instead of reaching the end.
uint32_t toRecord(int64_t value) { return uint32_t(std::clamp<int64_t>(value, 0, INT32_MAX)); }

} // namespace

ViewStore::ViewStore(TWaveObjectManager& manager, Refreshes refreshes)
    : manager_(manager), refreshes_(std::move(refreshes)) {}

void ViewStore::storeView(int64_t start, int64_t end, uint32_t parts) {
    TWaveViewRecord v;
    manager_.ActiveView().GetView(v);
    v.ViewStart = toRecord(start);
    v.ViewEnd = toRecord(end);
    // An end before the start gives a length of 0 instead of an unsigned wrap: start 900 and end
    // 100 give 0.
    v.ViewLength = v.ViewEnd >= v.ViewStart ? v.ViewEnd - v.ViewStart : 0;
    manager_.ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    manager_.SetRedrawWave(true);
    repaint(parts);
}

void ViewStore::storeSelection(int64_t start, int64_t end, int64_t anchor, bool selecting) {
    TWaveRegionRecord r;
    manager_.ActiveView().GetRegion(r);
    r.SelStart = toRecord(start);
    r.SelEnd = toRecord(end);
    r.SelLength = r.SelEnd >= r.SelStart ? r.SelEnd - r.SelStart : 0;
    r.SelAnchor = toRecord(anchor);
    // A selection change repaints only the wave; the caller refreshes the time texts itself.
    r.Selecting = selecting ? 1 : 0;
    manager_.ChangeView([&](WaveObjectView& w) { return w.SetRegion(r); });
    manager_.SetRedrawWave(true);
    repaint(rpWave);
}

void ViewStore::shiftView(int64_t shift) {
    WaveObjectView active = manager_.ActiveView();
    TWaveViewRecord v;
    TWaveFormatRecord format;
    active.GetView(v);
    active.GetFormat(format);
    // The document's data length and block alignment go along so the moved view stays inside the
    // data.
    const view::Range moved =
        view::shiftView({v.ViewStart, v.ViewEnd}, shift, active.GetDataLength(), format.BlockAlign);
    storeView(moved.start, moved.end, rpAll);
    refreshTimeFields();
}

void ViewStore::change(bool (WaveObjectView::*op)()) {
    if (manager_.ChangeView([op](WaveObjectView& v) { return (v.*op)(); })) refreshTimeFields();
}

void ViewStore::verticalPan(int pixels) {
    WaveObjectView active = manager_.ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord v;
    active.GetView(v);
    // The offset is not bounded here; SetView receives it as it is.
    v.VerticalOffset += pixels;
    manager_.ChangeView([&](WaveObjectView& w) { return w.SetView(v); });
    repaint(rpWave | rpVRuler);
}

} // namespace velmor
