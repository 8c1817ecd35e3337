// The command handlers of the main window that are built so far (file, edit and view) and the pointer on the wave.
#include "TFormMain.h"

#include "Length2Time.h"
#include "MakeFileNameExt.h"
#include "PaintBox.h"
#include "PlugInFilter.h"
#include "PlugInUIBuilder.h"
#include "Prompts.h"
#include "Rounding.h"
#include "TOptions.h"

#include <QAction>
#include <QFileInfo>
#include <QMouseEvent>
#include <QToolTip>

namespace velmor {

namespace {

std::string filterItem(const QString& filter, int index) {
    std::string item;
    GetFilterItem(filter.toStdString(), index + 1, item);
    return item;
}

} // namespace

void TFormMain::editCommand(const std::function<bool()>& op) {
    if (!op()) return;
    RefreshTitle();
    RefreshTimeFields();
    RefreshStatusBar();
    RefreshCommandStates();
}

void TFormMain::viewCommand(bool (WaveObjectView::*op)()) {
    if (manager_->ChangeView([op](WaveObjectView& v) { return (v.*op)(); })) RefreshTimeFields();
}

// ---- File

void TFormMain::MItemFileNewClick() {
    if (!manager_->NewFile(manager_->FNewFileFormat)) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("无法再创建新文件"));
        return;
    }
    RefreshAll();
}

void TFormMain::MItemFileOpenClick() {
    FileDialogRequest request;
    if (options_.UseDefaultPathElseLastPath)
        request.folder = options_.DefaultPath;
    else if (options_.RememberLastPath)
        request.folder = options_.LastOpenPath;
    request.filters = NameFilters(manager_->OpenFilter());
    request.multiple = true;
    const QStringList files = prompts_.openFiles(request);
    for (const QString& file : files)
        if (manager_->OpenFile(file.toStdString(),
                               QString::fromStdString(filterItem(manager_->OpenFilter(), request.filterIndex))))
            OfferCueList(file);
    if (!files.isEmpty() && options_.RememberLastPath) options_.LastOpenPath = QFileInfo(files.last()).absolutePath();
    RefreshAll();
}

void TFormMain::MItemFileSaveClick() {
    std::string name;
    manager_->ActiveView().GetFileName(name);
    if (manager_->NoActiveWave()) return;
    if (QFileInfo(QString::fromStdString(name)).suffix().isEmpty()) {
        saveAs();
        return;
    }
    if (!manager_->SaveFile()) return;
    if (options_.RememberLastPath) options_.LastSavePath = QFileInfo(QString::fromStdString(name)).absolutePath();
    RefreshAll();
}

void TFormMain::MItemFileSaveAsClick() { saveAs(); }

bool TFormMain::saveAs() {
    if (manager_->NoActiveWave()) return false;
    std::string current;
    manager_->ActiveView().GetFileName(current);
    const QFileInfo info(QString::fromStdString(current));
    FileDialogRequest request;
    if (options_.UseDefaultPathElseLastPath) {
        request.folder = options_.DefaultPath;
        request.fileName = info.completeBaseName();
    } else {
        request.folder = info.absolutePath();
        request.fileName = info.path() == QLatin1String(".") ? info.completeBaseName()
                                                             : info.absolutePath() + '/' + info.completeBaseName();
    }
    request.filters = NameFilters(manager_->SaveFilter());
    const QString chosen = prompts_.saveFile(request);
    if (chosen.isEmpty()) return false;
    std::string name;
    MakeFileNameExt(chosen.toStdString(), manager_->SaveFilter().toStdString(), request.filterIndex + 1, name);
    if (!manager_->SaveFileAs(name, QString::fromStdString(filterItem(manager_->SaveFilter(), request.filterIndex))))
        return false;
    if (options_.RememberLastPath) options_.LastSavePath = QFileInfo(QString::fromStdString(name)).absolutePath();
    RefreshAll();
    return true;
}

void TFormMain::MItemFileCloseClick() {
    AskSaveCueList();
    if (!manager_->CloseFile()) return;
    RefreshAll();
    PaintBoxWaveShape->setToolTip(QString());
}

void TFormMain::MItemFileCloseAllClick() {
    if (manager_->CloseAllFiles([this] { AskSaveCueList(); })) RefreshAll();
}

void TFormMain::MItemFileCloseAllExceptCurrentClick() {
    if (manager_->CloseAllExceptCurrent([this] { AskSaveCueList(); })) RefreshAll();
}

void TFormMain::MItemFileExitClick() { close(); }

void TFormMain::MItemFileReloadClick() {
    WaveObjectView active = manager_->ActiveView();
    std::string name;
    active.GetFileName(name);
    if (active.NoActiveWave() || active.IsUntitled() || !QFileInfo::exists(QString::fromStdString(name))) return;
    if (!active.IsSaved() &&
        prompts_.ask({QStringLiteral("警告"), QStringLiteral("是否放弃已做的修改，使文件返回到目前的保存状态？"),
                      PromptIcon::Warning, PromptButtons::YesNo, std::nullopt, std::nullopt}) != PromptAnswer::Yes)
        return;
    manager_->ChangeView([](WaveObjectView& v) { return v.SetSaved(true); });
    if (TCueListManager* cues = manager_->CueListManager(); cues && cues->GetCount() > 0)
        cues->DeleteRange(0, cues->GetCount() - 1);
    if (!manager_->CloseFile()) {
        prompts_.message(kErrorCaption, QStringLiteral("未能关闭文件"), PromptIcon::Error);
        return;
    }
    manager_->OpenFile(name, QString());
    RefreshAll();
}

// ---- Edit

void TFormMain::MItemEditUndoClick() {
    if (!manager_->CanUndo()) return;
    manager_->Undo();
    RefreshTitle();
    RefreshTimeFields();
    RefreshStatusBar();
    RefreshCommandStates();
    RefreshCueView();
    Repaint(rpAll);
}

void TFormMain::MItemEditRedoClick() {
    if (!manager_->CanRedo()) return;
    manager_->Redo();
    RefreshTitle();
    RefreshTimeFields();
    RefreshStatusBar();
    RefreshCommandStates();
    RefreshCueView();
    Repaint(rpAll);
}

void TFormMain::MItemEditRepeatFilterClick() { manager_->RepeatFilter(); }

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

// ---- View

void TFormMain::PPMDisplayItemClick(QAction* item) {
    actions_.value("PPMItemShowDiskFree")->setChecked(item->objectName() == QLatin1String("PPMItemShowDiskFree"));
    actions_.value("PPMItemShowFileSize")->setChecked(item->objectName() == QLatin1String("PPMItemShowFileSize"));
    RefreshStatusBar();
}

void TFormMain::PPMEffectNameClick(bool show) {
    actions_.value("PPMItemShowEffectName")->setChecked(show);
    actions_.value("PPMItemHideEffectName")->setChecked(!show);
    if (TPlugInManager* plugIns = manager_->PlugInManager()) plugIns->DisplayToolButtonName(show);
}

} // namespace velmor
