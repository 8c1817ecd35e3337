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

void TFormMain::MItemViewVerticalZoomAllClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    view.VerticalOffset = 0;
    view.VerticalRange = double((int64_t(1) << (format.BitsPerSample - 1)) - 1);
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
    manager_->SetRedrawWave(true);
    Repaint(rpWave | rpVRuler);
}

void TFormMain::MItemViewVerticalResetClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord view;
    active.GetView(view);
    view.VerticalOffset = 0;
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
    manager_->SetRedrawWave(true);
    Repaint(rpWave | rpVRuler);
}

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

// ---- Pointer on the wave box

int64_t TFormMain::pointerPosition(int x) const {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    const int width = std::max(PaintBoxWaveShape->width(), 1);
    int64_t position = RoundHalfEven(static_cast<long double>(x) * view.ViewLength / width) + view.ViewStart;
    if (format.BlockAlign) position -= position % format.BlockAlign;
    return std::clamp<int64_t>(position, 0, active.GetDataLength());
}

void TFormMain::PaintBoxWaveShapeMouseDown(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)) return;
    if (ignoreNextMouseDown_) {
        ignoreNextMouseDown_ = false;
        return;
    }
    TWaveRegionRecord region;
    active.GetRegion(region);
    region.Selecting = 1;
    PaintBoxWaveShape->setCursor(Qt::SplitHCursor);
    const int64_t position = pointerPosition(int(e->position().x()));
    if (e->button() == Qt::LeftButton) {
        region.SelStart = region.SelEnd = region.SelLength = 0;
        manager_->ChangeView([&](WaveObjectView& v) { return v.SetRegion(region); });
        region.SelAnchor = region.SelStart = region.SelEnd = uint32_t(position);
        region.SelLength = 0;
    } else {
        region.SelAnchor = region.SelStart;
        const int64_t half = region.SelLength / 2;
        if (position < int64_t(region.SelStart) + half) {
            region.SelAnchor = region.SelEnd;
            region.SelStart = uint32_t(position);
        } else {
            region.SelEnd = uint32_t(position);
        }
        region.SelLength = region.SelEnd - region.SelStart;
    }
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetRegion(region); });
    manager_->SetRedrawWave(true);
    PaintBoxWaveShape->update();
    RefreshTimeFields();
}

void TFormMain::PaintBoxWaveShapeMouseMove(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord region;
    active.GetRegion(region);
    const int x = std::clamp(int(e->position().x()), 0, PaintBoxWaveShape->width());
    if (!region.Selecting) {
        TWaveFormatRecord format;
        active.GetFormat(format);
        TWaveViewRecord view;
        active.GetView(view);
        const int width = std::max(PaintBoxWaveShape->width(), 1);
        const int64_t at = RoundHalfEven(static_cast<long double>(x) * view.ViewLength / width) + view.ViewStart;
        std::string text;
        Length2Time(uint64_t(at), format, manager_->FViewFormat, text);
        PaintBoxWaveShape->setToolTip(QString::fromStdString(text));
        return;
    }
    const int64_t position = pointerPosition(x);
    const int64_t anchor = region.SelAnchor;
    region.SelStart = uint32_t(std::min(anchor, position));
    region.SelEnd = uint32_t(std::max(anchor, position));
    region.SelLength = region.SelEnd - region.SelStart;
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetRegion(region); });
    manager_->SetRedrawWave(true);
    PaintBoxWaveShape->update();
    RefreshTimeFields();
}

void TFormMain::PaintBoxWaveShapeMouseUp(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord region;
    active.GetRegion(region);
    if (!region.Selecting) return;
    PaintBoxWaveShape->unsetCursor();
    const int64_t position = pointerPosition(std::clamp(int(e->position().x()), 0, PaintBoxWaveShape->width()));
    const int64_t anchor = region.SelAnchor;
    region.SelStart = uint32_t(std::min(anchor, position));
    region.SelEnd = uint32_t(std::max(anchor, position));
    region.SelLength = region.SelEnd - region.SelStart;
    region.SelAnchor = region.SelStart;
    region.Selecting = 0;
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetRegion(region); });
    manager_->SetRedrawWave(true);
    PaintBoxWaveShape->update();
    RefreshTimeFields();
    RefreshCommandStates();
}

void TFormMain::PaintBoxWaveShapeDblClick(QMouseEvent*) {
    // Qt sends the second press of a double click as this event alone, so there is no press to ignore after it.
    MItemEditSelectAllClick();
}

} // namespace velmor
