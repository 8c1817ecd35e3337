// The Edit menu of the main window: undo and redo, repeat, the editing commands on the selection, the selections
// and the undo switch. The clipboard slots and the flushes are with the keys.
#include "TFormMain.h"

#include "TOptions.h"
#include "TPowerMeter.h"
#include "TWaveObjectManager.h"

#include <QAction>

namespace velmor {

// Cut, paste, mix paste, delete and the trims stop playback first; copy leaves it playing.
void TFormMain::editCommand(const std::function<bool()>& op, bool stopFirst) {
    if (stopFirst) stopPlayback();
    SetBusyCursor(true);
    const bool done = op();
    SetBusyCursor(false);
    if (!done) return;
    RefreshTitle();
    RefreshTimeFields();
    RefreshStatusBar();
    RefreshCommandStates();
}

void TFormMain::editOp(bool (TWaveObjectManager::*op)(), bool stopFirst) {
    editCommand([this, op] { return ((*manager_).*op)(); }, stopFirst);
}

void TFormMain::undoRedo(bool redo) {
    if (redo ? !manager_->CanRedo() : !manager_->CanUndo()) return;
    stopPlayback();
    SetBusyCursor(true);
    redo ? manager_->Redo() : manager_->Undo();
    SetBusyCursor(false);
    RefreshTitle();
    RefreshTimeFields();
    RefreshStatusBar();
    RefreshCommandStates();
    RefreshCueView();
    Repaint(rpAll);
    if (PowerMeterPlay) PowerMeterPlay->update();
}

void TFormMain::MItemEditUndoClick() { undoRedo(false); }
void TFormMain::MItemEditRedoClick() { undoRedo(true); }

void TFormMain::MItemEditRepeatFilterClick() { manager_->RepeatFilter(); }

// The switch reaches the document manager too: the option alone left cut and paste recording undo steps while the
// menu said they were off.
void TFormMain::MItemEditEnableURMClick() {
    options_.EnableUndo = !options_.EnableUndo;
    manager_->FEnableUndo = options_.EnableUndo;
    RefreshEditCaptions();
}

void TFormMain::MItemEditSelectAllClick() {
    if (!manager_->ChangeView([](WaveObjectView& v) { return v.SelectAll(); })) return;
    RefreshCommandStates();
    RefreshTimeFields();
}

void TFormMain::MItemEditSelectViewClick() {
    TWaveViewRecord view{};
    manager_->ActiveView().GetView(view);
    if (!manager_->ChangeView([&](WaveObjectView& v) { return v.SetSelection(view.ViewStart, view.ViewEnd); })) return;
    RefreshCommandStates();
    RefreshTimeFields();
}

void TFormMain::MItemEditSelectInvertClick() {
    if (!manager_->ChangeView([](WaveObjectView& v) { return v.InvertSelection(); })) return;
    RefreshCommandStates();
    RefreshTimeFields();
}

} // namespace velmor
