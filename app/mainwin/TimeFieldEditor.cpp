/*
 * Turns clicks on the time labels into a line edit laid over the label, and writes the typed time
 * back through the ViewStore when the edit closes. add registers a label with the maker of its
 * edit and filters the label's events. The filter sends a press on a label to TimeFieldClick, and
 * sends Enter, Escape or the edit losing focus to TimeEditClose. TimeFieldClick makes the edit on
 * first use, commits any open edit and suspends the typing keys. TimeEditClose reads the text,
 * stores the selection or view, hides the edits and gives the keys back. The flags editing_,
 * closing_ and cancelled_ tie each click to a single close.
 */
#include "TimeFieldEditor.h"

#include "Length2Time.h"
#include "TWaveObjectManager.h"
#include "ViewStore.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace velmor {

namespace {

// The commands whose keys typing into a time field needs.
const char* const kTypingShortcuts[] = {"MItemEditDelete",       "MItemViewToBegin",      "MItemViewToEnd",
                                        "MItemViewPanLeft",      "MItemViewPanRight",     "MItemViewPanUp",
                                        "MItemViewPanDown",      "MItemEditPositionLeft", "MItemEditPositionRight",
                                        "MItemEditPositionHome", "MItemEditPositionEnd",  "MItemEditSelectLeft",
                                        "MItemEditSelectRight",  "MItemEditSelectHome",   "MItemEditSelectEnd"};

// Enter and Return commit the edit; Escape gives it up.
bool closesEdit(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

} // namespace

TimeFieldEditor::TimeFieldEditor(ViewStore& view, CommandLookup command) : view_(view), command_(std::move(command)) {}

void TimeFieldEditor::add(const QString& field, QLabel* label, EditMaker makeEdit) {
    fields_.insert(field, label);
    makers_.insert(field, std::move(makeEdit));
    // Presses on the label now reach eventFilter, which finds the field by the label's object
    // name.
    label->installEventFilter(this);
}

void TimeFieldEditor::setText(const QString& field, const QString& text) {
    if (QLabel* label = fields_.value(field)) label->setText(text);
}

void TimeFieldEditor::TimeFieldClick(const QString& field) {
    // With no active document, or a field that was never added, the click does nothing.
    if (view_.manager().NoActiveWave() || !makers_.contains(field)) return;
    QLineEdit* edit = edits_.value(field);
    if (!edit) {
        edit = makers_.value(field)();
        edit->installEventFilter(this);
        edits_.insert(field, edit);
    }
    if (editing_) TimeEditClose(false); // another field: the open one commits first
    edit->setText(fields_.value(field)->text());
    edit->show();
    edit->setFocus();
    edit->selectAll();
    QList<QAction*> typing;
    for (const char* name : kTypingShortcuts) typing.append(command_(QString::fromLatin1(name)));
    shortcuts_.setActions(typing);
    shortcuts_.suspend();
    editedField_ = field;
    editing_ = true;
    // closing_ stays true after a close until the next click, so a late focus-out cannot run a
    // second close.
    closing_ = false;
    cancelled_ = false;
}

void TimeFieldEditor::TimeEditClose(bool cancelled) {
    if (!editing_ || closing_) return;
    closing_ = true;
    // Once Escape is seen the edit stays cancelled, whatever arrives with it.
    cancelled_ = cancelled_ || cancelled;
    TWaveObjectManager& manager = view_.manager();
    WaveObjectView active = manager.ActiveView();
    uint32_t value = 0;
    TWaveFormatRecord format{};
    if (!active.NoActiveWave()) active.GetFormat(format);
    const QString text = edits_.value(editedField_)->text();
    // Text that does not read in the current time format leaves the selection and view untouched,
    // and only the edits close.
    if (!cancelled_ && !active.NoActiveWave() && Time2Length(text.toStdString(), format, manager.FViewFormat, value)) {
        TWaveRegionRecord r;
        TWaveViewRecord v;
        active.GetRegion(r);
        active.GetView(v);
        int64_t selStart = r.SelStart, selEnd = r.SelEnd, viewStart = v.ViewStart, viewEnd = v.ViewEnd;
        if (editedField_ == QLatin1String("STTSelBegin")) selStart = value;
        if (editedField_ == QLatin1String("STTSelEnd")) selEnd = value;
        // A length moves the end from the current start: with start 500, a typed length of 1000
        // gives an end of 1500.
        if (editedField_ == QLatin1String("STTSelLength")) selEnd = selStart + value;
        if (editedField_ == QLatin1String("STTViewBegin")) viewStart = value;
        if (editedField_ == QLatin1String("STTViewEnd")) viewEnd = value;
        if (editedField_ == QLatin1String("STTViewLength")) viewEnd = viewStart + value;
        // Both records are stored even when only one changed; the store clamps the values to the
        // record's range.
        view_.storeSelection(selStart, selEnd, r.SelAnchor, false);
        view_.storeView(viewStart, viewEnd, rpAll);
        view_.refreshTimeFields();
    }
    for (QLineEdit* edit : edits_) edit->hide();
    shortcuts_.restore();
    editing_ = false;
    view_.refreshCommandStates();
}

bool TimeFieldEditor::eventFilter(QObject* watched, QEvent* e) {
    // Keys and focus count only for the edit of the open field, not for other edits that were made
    // earlier.
    const bool inEdit = editing_ && edits_.value(editedField_) == watched;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const QString name = watched->objectName();
        // The label's object name must equal the name it was added under, or its press passes
        // through.
        if (fields_.value(name) == watched) {
            TimeFieldClick(name);
            return true;
        }
        break;
    }
    // Escape and Enter belong to the edit while it is open, not to a window shortcut (Escape stops playback).
    case QEvent::ShortcutOverride:
        if (inEdit && closesEdit(static_cast<QKeyEvent*>(e)->key())) {
            e->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (inEdit && closesEdit(static_cast<QKeyEvent*>(e)->key())) {
            TimeEditClose(static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape);
            return true;
        }
        break;
    case QEvent::FocusOut:
        // Leaving the edit commits it, and the event is not eaten, so the edit still loses focus
        // as usual.
        if (inEdit) TimeEditClose(false);
        break;
    default:
        break;
    }
    return false;
}

} // namespace velmor
