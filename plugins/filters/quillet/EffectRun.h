#pragma once
// The steps every effect of this library takes around its passes over the data, with or without a dialog: the
// undo item before any change, the progress window while the passes run, the redo item after, and the result the
// host acts on.
//
// Rules:
// - A failed undo service stops the run before any change: prFailed.
// - Done gives prOK and a redo item (when an undo item was written). Failed gives prFailed.
// - Stopped by the user: prAborted when an undo item exists, so the host takes the change back; prOK when the user
//   declined undo, because the data did change and the host must treat the document as modified.
// - An exception from a pass counts as a failure (prAborted when an undo item exists); the progress window is hidden
//   and setBusy(false) called on every path.

#include "EffectLink.h"
#include "SelectionWalker.h"

#include <functional>
#include <string>

namespace velmor::filters {

struct EffectTexts {
    std::string undoCaption;
    std::string progressCaption;
};

class EffectRun {
public:
    EffectRun(EffectLink& link, EffectTexts texts, int32_t undoMode = umInPlace)
        : link_(link), texts_(std::move(texts)), undoMode_(undoMode) {}

    // Called with true once the undo item is written and before the progress window shows; with false after it hid.
    std::function<void(bool busy)> setBusy;

    // Runs the passes over the document's selection and answers the effect's result code.
    int32_t run(const std::function<WalkOutcome()>& passes);
    // The same with the undo and redo items over the bytes the passes rewrite, where that is not the selection.
    int32_t run(uint32_t start, uint32_t length, const std::function<WalkOutcome()>& passes);

private:
    EffectLink& link_;
    EffectTexts texts_;
    int32_t undoMode_;
};

// The document's empty selection becomes the whole data, as every effect works on it.
void selectAllWhenEmpty(TWaveObjectInfoAndData& document);

} // namespace velmor::filters
