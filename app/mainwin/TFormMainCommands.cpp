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
