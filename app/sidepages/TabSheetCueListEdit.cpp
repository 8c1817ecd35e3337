// The cue page's edit area: the five fields and the type box, how a field opens and closes, and what a commit does
// to the selected cue.
#include "TabSheetCueList.h"

#include "Length2Time.h"
#include "SidePageHost.h"
#include "TWaveObjectManager.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace velmor {

QString TabSheetCueList::DefaultCueType() { return QStringLiteral("普通"); }

void TabSheetCueList::buildEditFields() {
    auto* grid = new QGridLayout(PanelCueEdit);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(2);
    auto edit = [this](const char* name, int tag) {
        auto* e = new QLineEdit(PanelCueEdit);
        e->setObjectName(name);
        e->setProperty("tag", tag);
        e->installEventFilter(this);
        connect(e, &QLineEdit::returnPressed, this, [this, e] { cueFieldClose(e, false); });
        return e;
    };
    EditCueStart = edit("EditCueStart", 1);
    EditCueEnd = edit("EditCueEnd", 2);
    EditCueRange = edit("EditCueRange", 3);
    EditCueName = edit("EditCueName", 4);
    EditCueComment = edit("EditCueComment", 5);
    ComboBoxCueType = new QComboBox(PanelCueEdit);
    ComboBoxCueType->setObjectName("ComboBoxCueType");
    ComboBoxCueType->setEditable(true); // any type text may be typed
    ComboBoxCueType->addItems({DefaultCueType(), QStringLiteral("段落")});
    ComboBoxCueType->setProperty("tag", 6);
    ComboBoxCueType->installEventFilter(this);
    ComboBoxCueType->lineEdit()->installEventFilter(this);
    connect(ComboBoxCueType->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { cueFieldClose(ComboBoxCueType, false); });
    const std::pair<const char*, QWidget*> rows[] = {
        {"LabelCueStart", EditCueStart}, {"LabelCueEnd", EditCueEnd},       {"LabelCueRange", EditCueRange},
        {"LabelCueName", EditCueName},   {"LabelCueType", ComboBoxCueType}, {"LabelCueComment", EditCueComment}};
    int row = 0;
    for (const auto& [name, field] : rows) {
        auto* label = new QLabel(PanelCueEdit);
        label->setObjectName(name);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    SetTitles();
    fillEditArea();
}

void TabSheetCueList::fillEditArea() {
    if (!EditCueStart) return;
    int32_t selected = -1;
    TCueItem cue;
    if (!cues() || !cues()->GetSelected(selected) || !cues()->GetItem(selected, cue)) return;
    TWaveFormatRecord format{};
    host_.Manager().ActiveView().GetFormat(format);
    const int32_t viewFormat = host_.Manager().FViewFormat;
    auto time = [&](int32_t position) {
        std::string text;
        Length2Time(uint64_t(std::max(position, 0)), format, viewFormat, text);
        return QString::fromStdString(text);
    };
    EditCueName->setText(QString::fromStdString(cue.Name));
    ComboBoxCueType->setEditText(QString::fromStdString(cue.Kind));
    EditCueComment->setText(QString::fromStdString(cue.Description));
    EditCueStart->setText(time(cue.StartPos));
    EditCueEnd->setText(time(cue.EndPos));
    EditCueRange->setText(time(cue.Length));
}

QWidget* TabSheetCueList::fieldOf(QObject* watched) const {
    if (!ComboBoxCueType) return nullptr;
    if (watched == ComboBoxCueType || watched == ComboBoxCueType->lineEdit()) return ComboBoxCueType;
    for (QLineEdit* e : {EditCueStart, EditCueEnd, EditCueRange, EditCueName, EditCueComment})
        if (watched == e) return e;
    return nullptr;
}

bool TabSheetCueList::eventFilter(QObject* watched, QEvent* e) {
    QWidget* field = fieldOf(watched);
    if (!field) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        if (!CueEditing) cueFieldEnter();
        break;
    case QEvent::FocusOut:
        // The type box's own list takes the focus for a moment; that is not leaving the field.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && CueEditing) cueFieldClose(field, false);
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            cueFieldClose(field, true);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void TabSheetCueList::cueFieldEnter() {
    suspendShortcuts();
    CueEditing = true;
    CueEditClosing = false;
    CueEditCancelled = false;
}

void TabSheetCueList::cueFieldClose(QWidget* field, bool cancelled) {
    if (CueEditClosing) return;
    CueEditClosing = true;
    if (cancelled) {
        CueEditCancelled = true;
        field->clearFocus();
        fillEditArea();
    } else {
        const QString text =
            field == ComboBoxCueType ? ComboBoxCueType->currentText() : static_cast<QLineEdit*>(field)->text();
        commitField(field->property("tag").toInt(), text);
        field->clearFocus();
    }
    restoreShortcuts();
    CueEditing = false;
}

// Positions are worked out in 64 bits: a typed time may lie anywhere in the 32-bit range.
void TabSheetCueList::commitField(int tag, const QString& text) {
    int32_t selected = -1;
    TCueItem cue;
    if (!cues() || !cues()->GetSelected(selected) || !cues()->GetItem(selected, cue)) return;
    WaveObjectView view = host_.Manager().ActiveView();
    TWaveFormatRecord format{};
    view.GetFormat(format);
    const int64_t D = view.GetDataLength();
    int64_t start = cue.StartPos, end = cue.EndPos, length = cue.Length;
    uint32_t value = 0;
    const bool parsed = Time2Length(text.toStdString(), format, host_.Manager().FViewFormat, value);
    if (tag == 1 && parsed) {
        start = std::min<int64_t>(value, D);
        end = std::max(end, start);
        length = end - start;
    } else if (tag == 2 && parsed) {
        end = std::min<int64_t>(value, D);
        start = std::min(start, end);
        length = end - start;
    } else if (tag == 3 && parsed) {
        length = value;
        end = start + length;
        if (end > D) {
            end = D;
            length = D - start;
        }
    } else if (tag == 4) {
        cue.Name = text.toStdString();
    } else if (tag == 5) {
        cue.Description = text.toStdString();
    } else if (tag == 6) {
        cue.Kind = text.toStdString();
    }
    cue.StartPos = int32_t(start);
    cue.EndPos = int32_t(end);
    cue.Length = int32_t(length);
    cues()->SetItem(selected, cue);
    RefreshCueView();
}

void TabSheetCueList::suspendShortcuts() { host_.SuspendEditingShortcuts(true); }

void TabSheetCueList::restoreShortcuts() { host_.SuspendEditingShortcuts(false); }

} // namespace velmor
