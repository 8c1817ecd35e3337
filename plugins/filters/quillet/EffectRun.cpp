/*
 * Wraps an effect's passes between the undo item, a busy scope and the redo item. It turns the
 * passes' outcome, or an exception, into the host's result code. BusyGuard ties the progress
 * window and setBusy to one scope, so both end before the result is worked out.
 */
#include "EffectRun.h"

namespace velmor::filters {

namespace {

// Hides the progress window and ends the busy state however the passes end.
class BusyGuard {
public:
    BusyGuard(EffectLink& link, const std::function<void(bool)>& setBusy, const std::string& caption)
        : link_(link), setBusy_(setBusy) {
        if (setBusy_) setBusy_(true);
        link_.progress().show(caption);
    }
    ~BusyGuard() {
        link_.progress().hide();
        if (setBusy_) setBusy_(false);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    EffectLink& link_;
    // A reference to EffectRun's member: the guard lives only inside run, so the member outlives
    // it.
    const std::function<void(bool)>& setBusy_;
};

} // namespace

int32_t EffectRun::run(const std::function<WalkOutcome()>& passes) {
    const TWaveRegionRecord& region = link_.document().Region;
    return run(region.SelStart, region.SelLength, passes);
}

int32_t EffectRun::run(uint32_t start, uint32_t length, const std::function<WalkOutcome()>& passes) {
    // The undo item comes first, so a refused undo service returns before any pass touches the
    // data.
    if (!link_.SaveUndo(undoMode_, start, length, texts_.undoCaption)) return prFailed;
    WalkOutcome outcome = WalkOutcome::Failed;
    bool threw = false;
    {
        // The enclosing scope closes the guard before the outcome is judged, so the window hides
        // and setBusy(false) runs even after a throw.
        BusyGuard busy(link_, setBusy, texts_.progressCaption);
        try {
            outcome = passes();
        } catch (...) { threw = true; }
    }
    // undoRecorded is read after the passes; without an undo item a throw gives prFailed.
    if (threw) return link_.undoRecorded() ? prAborted : prFailed;
    switch (outcome) {
    case WalkOutcome::Done:
        // A redo side that could not be written leaves a step the host undoes but will not redo.
        if (link_.undoRecorded()) (void)link_.SaveRedo(undoMode_, start, length, texts_.undoCaption);
        return prOK;
    case WalkOutcome::Stopped:
        return link_.undoRecorded() ? prAborted : prOK;
    case WalkOutcome::Failed:
        break;
    }
    return prFailed;
}

// A selection that is already non-empty is left as it is.
void selectAllWhenEmpty(TWaveObjectInfoAndData& d) {
    if (d.Region.SelLength != 0) return;
    d.Region.SelStart = 0;
    d.Region.SelEnd = d.DataLength;
    d.Region.SelLength = d.DataLength;
}

} // namespace velmor::filters
