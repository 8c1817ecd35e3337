// The view remainder of the main window's commands and the pop-ups of the status bar and plug-in pages. File, edit,
// media and help commands have files of their own; the pointer on the wave is WavePointer's.
#include "TFormMain.h"

#include "PaintBox.h"
#include "PlugInUIBuilder.h"
#include "TClipboardArrayManager.h"
#include "TOptions.h"
#include "TRecentList.h"
#include "TWaveObjectManager.h"
#include "ViewStore.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTabBar>
#include <QToolBar>

namespace velmor {

// ---- View

void TFormMain::viewOp(bool (WaveObjectView::*op)()) { view_->change(op); }

void TFormMain::PPMDisplayItemClick(bool diskFree) {
    actions_.value("PPMItemShowDiskFree")->setChecked(diskFree);
    actions_.value("PPMItemShowFileSize")->setChecked(!diskFree);
    RefreshStatusBar();
}

void TFormMain::PPMEffectNameClick(bool show) {
    actions_.value("PPMItemShowEffectName")->setChecked(show);
    actions_.value("PPMItemHideEffectName")->setChecked(!show);
    if (TPlugInManager* plugIns = manager_->PlugInManager()) plugIns->DisplayToolButtonName(show);
}

} // namespace velmor

namespace velmor {

// ---- the handlers of the File, Media, Tools and Help commands, the clip preview and the keys before the menus

void TFormMain::buildCommandExtras() {
    // File > New asks for the format from its menu and pop-up items only; its tool button and Ctrl+N (taken before
    // the menus) ask when the option says so. The menu item shows Ctrl+N without owning it.
    QAction* fileNew = actions_.value("MItemFileNew");
    fileNew->setShortcutContext(Qt::WidgetShortcut);
    QToolBar* fileBar = toolBar("ToolBarFile");
    auto* newButton = new QAction(fileNew->icon(), fileNew->text(), this);
    fileBar->insertAction(fileNew, newButton);
    fileBar->removeAction(fileNew);
    fileBar->widgetForAction(newButton)->setObjectName("ToolButtonFileNew");
    connect(newButton, &QAction::triggered, this, [this] { MItemFileNewClick(false); });
    for (const auto key : {QKeyCombination(Qt::ControlModifier, Qt::Key_N), QKeyCombination(Qt::Key_Space),
                           QKeyCombination(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, key] { FormShortCut(key); });
    }

    auto* recent = new QMenu(this);
    recent->setObjectName("SubMenuFileRecentList");
    actions_.value("MItemFileRecentList")->setMenu(recent);
    RecentFileList = new TRecentList(this);
    RecentFileList->setIniFileName(options_.IniFileName());
    RecentFileList->setMenuItem(recent);
    connect(RecentFileList, &TRecentList::OnItemClick, this,
            [this](QObject*, const QString& file) { RecentFileListItemClick(file); });

    Hooks.RunSchedule = [this](const QString& file) { RunScheduleFile(file); };
    actions_.value("MItemMediaPause")->setCheckable(true);

    const std::pair<const char*, void (TFormMain::*)()> clipButtons[] = {
        {"ToolButtonClipboardMediaPlay", &TFormMain::ClipboardMediaPlayClick},
        {"ToolButtonClipboardMediaPause", &TFormMain::ClipboardMediaPauseClick},
        {"ToolButtonClipboardMediaStop", &TFormMain::ClipboardMediaStopClick}};
    for (const auto& [name, handler] : clipButtons)
        connect(findChild<QAction*>(name), &QAction::triggered, this,
                [this, handler = handler] { (this->*handler)(); });
    findChild<QAction*>("ToolButtonClipboardMediaPause")->setCheckable(true);
    for (int slot = 1; slot <= 10; ++slot) {
        auto* box = findChild<PaintBox*>(QStringLiteral("PaintBoxClipShape%1").arg(slot));
        box->OnPaint = [this, slot, box](QPainter& p) { paintClipThumbnail(slot, p, box); };
        if (slot == 1 && ClipboardArray) ClipboardArray->SetThumbnailSize(box->height(), box->width());
    }
}

void TFormMain::FileTabContextMenu(const QPoint& at) {
    const int tab = PgCtrlFileList->tabAt(at);
    if (tab < 0) {
        menu("PPMFile")->popup(PgCtrlFileList->mapToGlobal(at));
        return;
    }
    PgCtrlFileList->setCurrentIndex(tab);
    MItemFileCloseClick();
}

} // namespace velmor
