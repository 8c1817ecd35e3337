#pragma once
// The six time fields of the main window (selection and view: begin, end, length) as the user types into them: a
// click shows the field's edit over it; Enter, leaving it or a click on another field takes the typed time, Escape
// gives it up. The keys typing needs are taken from the window's commands while an edit is open. A typed time that
// does not read in the current time format changes nothing; one outside the data is held inside by the store. A
// field's edit is made at its first click: most runs never type a time.

#include "ShortcutSuspender.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;

namespace velmor {

class ViewStore;

class TimeFieldEditor : public QObject {
public:
    // The window's command of this object name (nullptr: none).
    using CommandLookup = std::function<QAction*(const QString& name)>;

    TimeFieldEditor(ViewStore& view, CommandLookup command);

    // Makes a field's edit, hidden, laid over the field.
    using EditMaker = std::function<QLineEdit*()>;

    // A field by its name (STTSelBegin, STTSelEnd, STTSelLength, STTViewBegin, STTViewEnd, STTViewLength) and the
    // maker of its edit.
    void add(const QString& field, QLabel* label, EditMaker makeEdit);
    void setText(const QString& field, const QString& text);

    void TimeFieldClick(const QString& field);
    // Runs once per edit, however many of Enter, Escape and the focus leaving arrive.
    void TimeEditClose(bool cancelled);
    bool editing() const { return editing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ViewStore& view_;
    CommandLookup command_;
    QHash<QString, QLabel*> fields_;
    QHash<QString, EditMaker> makers_; // by the name of the field
    QHash<QString, QLineEdit*> edits_; // the edits made so far
    QString editedField_;
    bool editing_ = false, closing_ = false, cancelled_ = false;
    ShortcutSuspender shortcuts_; // the keys typing into a time field needs
};

} // namespace velmor
