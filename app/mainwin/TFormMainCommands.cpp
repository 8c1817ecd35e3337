// The view remainder of the main window's commands, the pop-ups of the status bar and plug-in pages, and the pointer
// on the wave. File, edit, media and help commands have files of their own.
#include "TFormMain.h"

#include "Length2Time.h"
#include "PaintBox.h"
#include "PlugInUIBuilder.h"
#include "Prompts.h"
#include "Rounding.h"
#include "TClipboardArrayManager.h"
#include "TOptions.h"
#include "TRecentList.h"
#include "TWaveObjectManager.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QTabBar>
#include <QToolBar>
#include <QToolTip>

namespace velmor {

void TFormMain::viewCommand(bool (WaveObjectView::*op)()) {
    if (manager_->ChangeView([op](WaveObjectView& v) { return (v.*op)(); })) RefreshTimeFields();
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

namespace velmor {

// ---- the handlers of the File, Media, Tools and Help commands, the clip preview and the keys before the menus

void TFormMain::buildCommandExtras() {
    // File > New asks for the format from its menu and pop-up items only; its tool button and Ctrl+N (taken before
    // the menus) ask when the option says so. The menu item shows Ctrl+N without owning it.
    QAction* fileNew = actions_.value("MItemFileNew");
    fileNew->setShortcutContext(Qt::WidgetShortcut);
    on(fileNew, [this] { MItemFileNewClick(true); });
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

    handle("MItemFileInfo", &TFormMain::MItemFileInfoClick);
    handle("MItemFilePrintSetup", &TFormMain::MItemFilePrintSetupClick);
    handle("MItemFilePrint", &TFormMain::MItemFilePrintClick);
    auto* recent = new QMenu(this);
    recent->setObjectName("SubMenuFileRecentList");
    actions_.value("MItemFileRecentList")->setMenu(recent);
    RecentFileList = new TRecentList(this);
    RecentFileList->setIniFileName(options_.IniFileName());
    RecentFileList->setMenuItem(recent);
    connect(RecentFileList, &TRecentList::OnItemClick, this,
            [this](QObject*, const QString& file) { RecentFileListItemClick(file); });

    handle("MItemMediaPlay", &TFormMain::MItemMediaPlayClick);
    handle("MItemMediaPause", &TFormMain::MItemMediaPauseClick);
    handle("MItemMediaStop", &TFormMain::MItemMediaStopClick);
    handle("MItemMediaRecord", &TFormMain::MItemMediaRecordClick);
    Hooks.RunSchedule = [this](const QString& file) { RunScheduleFile(file); };
    handle("MItemMediaSelectEnd", &TFormMain::MItemMediaSelectEndClick);
    handle("MItemMediaAddPositionToCue", &TFormMain::MItemMediaAddPositionToCueClick);
    actions_.value("MItemMediaPause")->setCheckable(true);

    handle("MItemOptionsMixer", &TFormMain::MItemOptionsMixerClick);
    handle("MItemOptionsClearRecentList", &TFormMain::MItemOptionsClearRecentListClick);
    handle("MItemHelpContent", &TFormMain::MItemHelpContentClick);
    handle("MItemHelpAbout", &TFormMain::MItemHelpAboutClick);
    handle("MItemHelpHomepage", &TFormMain::MItemHelpHomepageClick);
    handle("MItemHelpMailToAuthor", &TFormMain::MItemHelpMailToAuthorClick);
    const std::pair<const char*, const char*> pages[] = {{"MItemHelpAddToMailList", "addtomaillist.html"},
                                                         {"MItemHelpViewFriendlyLink", "Urls.html"},
                                                         {"MItemHelpViewFAQ", "faq.html"},
                                                         {"MItemHelpViewLicense", "License.html"},
                                                         {"MItemHelpViewReadme", "readme.html"},
                                                         {"MItemHelpViewTutorial", "tutorial.pdf"}};
    for (const auto& [name, page] : pages)
        on(actions_.value(name), [this, page = page] { OpenProgramPage(QString::fromLatin1(page)); });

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
