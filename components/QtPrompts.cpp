/*
 * Runs the prompt service on Qt dialogs, each modal and parented to the owner window; owner_ reads
 * null once that window is destroyed. Small helpers translate the program's icon, button and
 * answer values into message-box values and back. File dialogs are set up from a request and, when
 * accepted, write the chosen filter back into it so the caller can offer it again.
 */
#include "QtPrompts.h"

#include "BrowseForFolder.h"
#include "TDialogYesNoWithNoMore.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace velmor {

namespace {

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    // None, and any value outside the listed ones, gives a box with no icon.
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // A value outside the listed sets falls back to a plain Ok box.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton boxButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::Abort:
        return QMessageBox::Abort;
    case PromptAnswer::Retry:
        return QMessageBox::Retry;
    case PromptAnswer::Ignore:
        return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

PromptAnswer answerOf(int button, PromptButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Abort:
        return PromptAnswer::Abort;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    case QMessageBox::Ignore:
        return PromptAnswer::Ignore;
    default:
        break;
    }
    // Closed without a button: a box with only Ok counts as acknowledged.
    return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
}

void prepare(QFileDialog& dialog, const FileDialogRequest& request) {
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // An index outside the filter list is ignored and leaves the dialog's own choice.
        if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
            dialog.selectNameFilter(request.filters[request.filterIndex]);
    }
    // An empty folder or file name leaves the dialog's defaults.
    if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
}

void takeFilter(const QFileDialog& dialog, FileDialogRequest& request) {
    const int index = request.filters.indexOf(dialog.selectedNameFilter());
    // A filter that is not in the list (index -1) leaves filterIndex as it was; e.g. filters
    // {"Wave (*.wav)", "All (*)"} with the second chosen stores 1.
    if (index >= 0) request.filterIndex = index;
}

} // namespace

PromptAnswer QtPrompts::ask(const PromptRequest& request) {
    QMessageBox box(boxIcon(request.icon), request.caption, request.text, boxButtons(request.buttons), owner_);
    // Plain text, so a caption or message containing angle brackets is shown as written.
    box.setTextFormat(Qt::PlainText);
    if (request.defaultAnswer) box.setDefaultButton(boxButton(*request.defaultAnswer));
    if (request.position) box.move(*request.position); // a moved window is not centred again when shown
    return answerOf(box.exec(), request.buttons);
}

NoMoreAnswer QtPrompts::askYesNoWithNoMore(const QString& caption, const QString& text) {
    TDialogYesNoWithNoMore dialog(owner_);
    NoMoreAnswer result;
    const int modal = dialog.Execute(text, caption, result.noMore); // the dialog's own order: text first
    // Anything but Yes or No, that is the close button's Cancel (2), becomes Cancel; the "no more"
    // box is reported either way.
    result.answer = modal == TDialogYesNoWithNoMore::Yes  ? PromptAnswer::Yes
                    : modal == TDialogYesNoWithNoMore::No ? PromptAnswer::No
                                                          : PromptAnswer::Cancel;
    return result;
}

QStringList QtPrompts::openFiles(FileDialogRequest& request) {
    QFileDialog dialog(owner_, request.caption);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile(s) lets only files that exist be picked; multiple allows several.
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    prepare(dialog, request);
    // A cancelled dialog returns no files and leaves the request's filter index untouched.
    if (dialog.exec() != QDialog::Accepted) return {};
    takeFilter(dialog, request);
    return dialog.selectedFiles();
}

QString QtPrompts::saveFile(FileDialogRequest& request) {
    QFileDialog dialog(owner_, request.caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is the inverse of the request's flag: confirmOverwrite true keeps Qt's overwrite
    // question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    prepare(dialog, request);
    // Also empty when accepted with no selection, so constFirst below always has an element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    takeFilter(dialog, request);
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::chooseFolder(const QString& prompt, const QString& start) {
    QString folder;
    // The picker clears folder itself, so a cancel returns an empty string.
    BrowseForFolder(owner_, prompt, folder, start);
    return folder;
}

QString QtPrompts::inputText(const QString& caption, const QString& prompt, const QString& defaultText) {
    QInputDialog dialog(owner_);
    dialog.setObjectName("InputTextDialog");
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    // The prompt may carry outside text (a preset name): never read it as markup.
    if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(defaultText);
    // A cancel answers the default text, so the caller cannot tell it from accepting the text
    // unchanged.
    if (dialog.exec() != QDialog::Accepted) return defaultText;
    return dialog.textValue();
}

} // namespace velmor
