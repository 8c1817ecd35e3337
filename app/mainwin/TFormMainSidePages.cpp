// The side pages of the main window: the multi-function page control with the file browser, cue list, favorites and
// workspace pages, what they reach of the window (SidePageHost), and the cue page's steps around opens and closes.
#include "TFormMain.h"

#include "MakeFileNameExt.h"
#include "PlugInFilter.h"
#include "Prompts.h"
#include "ShortcutSuspender.h"
#include "SidePageHost.h"
#include "TFavoriteFilesManager.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"
#include "TabSheetCueList.h"
#include "TabSheetFavoriteFiles.h"
#include "TabSheetFileBrowser.h"
#include "TabSheetProject.h"

#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace velmor {

namespace {

// Lets the side pages reach the manager, prompts, options, commands and document opening through
// one interface, with each call passed on to the form that owns this host.
class FormMainSidePageHost : public SidePageHost {
public:
    // Only references are kept, so the form, its prompts and its options must outlive the host.
    FormMainSidePageHost(TFormMain& form, Prompts& prompts, TOptions& options)
        : form_(form), prompts_(prompts), options_(options) {}

    TWaveObjectManager& Manager() override { return form_.Manager(); }
    Prompts& GetPrompts() override { return prompts_; }
    TOptions& GetOptions() override { return options_; }
    // The open uses an empty filter. Only a successful open runs AfterOpen, but the window
    // refreshes either way, so a failed open still leaves its states current.
    bool OpenDocument(const QString& fileName) override {
        const bool opened = form_.Manager().OpenFile(fileName.toStdString(), QString());
        if (opened) form_.AfterOpen(fileName);
        form_.RefreshAll();
        return opened;
    }
    void OpenDocumentsIn(const QString& folder) override { form_.OpenFilesFrom(folder); }
    // After a page moves the selection, every paint part is redrawn, then the time texts and
    // command states follow.
    void SelectionChanged() override {
        form_.Repaint(rpAll);
        form_.RefreshTimeFields();
        form_.RefreshCommandStates();
    }
    QAction* Command(const QString& name) const override { return form_.PageCommand(name); }
    // With true, the listed commands lose their keys while a cue field is typed into. With false,
    // they get them back.
    void SuspendEditingShortcuts(bool suspend) override {
        if (!suspend) {
            shortcuts_.restore();
            return;
        }
        QList<QAction*> typing;
        // A name the window has no command for gives nullptr, which is dropped before the list
        // reaches the suspender.
        for (const char* name : kCueFieldShortcuts) typing.append(form_.Command(name));
        typing.removeAll(nullptr);
        shortcuts_.setActions(typing);
        shortcuts_.suspend();
    }

private:
    // The keys a cue field needs for typing.
    static constexpr const char* kCueFieldShortcuts[] = {
        "MItemEditDelete",        "PPMItemDelete",         "MItemMediaSelectEnd",  "MItemEditPositionLeft",
        "MItemEditPositionRight", "MItemEditPositionHome", "MItemEditPositionEnd", "MItemEditSelectLeft",
        "MItemEditSelectRight",   "MItemEditSelectHome",   "MItemEditSelectEnd"};

    // Holds the suspended actions from the suspend call until the restore call.
    ShortcutSuspender shortcuts_;
    TFormMain& form_;
    Prompts& prompts_;
    TOptions& options_;
};

} // namespace

// The host is made first because each page's constructor takes it. The five tabs go in a fixed
// order, the cue list starts as the current tab, and the caller places the returned widget.
QWidget* TFormMain::buildSidePages() {
    sidePageHost_ = std::make_unique<FormMainSidePageHost>(*this, prompts_, options_);
    SidePageHost& host = *sidePageHost_;
    PageControlMultiFunction = new QTabWidget;
    PageControlMultiFunction->setObjectName("PageControlMultiFunction");
    // Collapsed means one pixel: without a minimum of its own the splitter would keep the tabs' minimum width.
    PageControlMultiFunction->setMinimumWidth(1);
    // All four pages share one host.
    fileBrowserPage_ = new TabSheetFileBrowser(host);
    cueListPage_ = new TabSheetCueList(host);
    favoritesPage_ = new TabSheetFavoriteFiles(host);
    projectPage_ = new TabSheetProject(host);
    PageControlMultiFunction->addTab(fileBrowserPage_, QStringLiteral("文件浏览器"));
    PageControlMultiFunction->addTab(cueListPage_, QStringLiteral("标记列表"));
    PageControlMultiFunction->addTab(favoritesPage_, QStringLiteral("常用文件"));
    PageControlMultiFunction->addTab(projectPage_, QStringLiteral("工作区"));
    // The volume tab is an empty widget with an object name only.
    auto* volume = new QWidget;
    volume->setObjectName("TabSheetPlayVolume");
    PageControlMultiFunction->addTab(volume, QStringLiteral("音量"));
    // The catalogue puts the pages' buttons and pop-up items into these by name.
    toolBars_.insert("ToolBarCueList", cueListPage_->ToolBar());
    toolBars_.insert("ToolBarFavorite", favoritesPage_->ToolBar());
    toolBars_.insert("ToolBarProject", projectPage_->ToolBar());
    menus_.insert("PopupMenuCueList", cueListPage_->Popup());
    menus_.insert("PopupMenuFavoriteFiles", favoritesPage_->Popup());
    menus_.insert("PopupMenuProject", projectPage_->Popup());
    // The cue list is the tab shown at start.
    PageControlMultiFunction->setCurrentWidget(cueListPage_);
    return PageControlMultiFunction;
}

// This must run after buildSidePages, because the hooks and the command connections use the page
// pointers it set.
void TFormMain::connectSidePages() {
    // The start-up's steps reach the pages through its hooks.
    Hooks.OfferCueList = [this](const QString& file) { OfferCueList(file); };
    Hooks.AskSaveCueList = [this] { AskSaveCueList(); };
    Hooks.LoadWorkspace = [this](const QString& file) { return projectPage_->LoadWorkspace(file); };
    Hooks.QueryCloseWorkspace = [this] { return projectPage_->QueryClose(); };
    Hooks.FreeFavoritesAndWorkspace = [this] { favoritesPage_->SaveFavorites(); };
    cueListPage_->ConnectCommands();
    favoritesPage_->ConnectCommands();
    projectPage_->ConnectCommands();
    // FAVORITE.INI lies beside the program's settings file.
    if (!options_.IniFileName().isEmpty())
        favoritesPage_->OpenFavorites(
            (QFileInfo(options_.IniFileName()).absolutePath() + '/' + QLatin1String(kFavoriteFilesName)).toStdString());
}

// This fills the file browser's filters from the manager's open filter and the cue list's titles;
// it needs the pages built.
void TFormMain::startSidePages() {
    fileBrowserPage_->SetFilters(manager_->OpenFilter());
    cueListPage_->SetTitles();
}

void TFormMain::OfferCueList(const QString& fileName) { cueListPage_->OfferCueList(fileName); }

void TFormMain::AskSaveCueList() { cueListPage_->AskSaveCueList(); }

// The dialog asks for several files in the folder, with name filters taken from the manager's open
// filter. The filter index it reports, plus one, picks the filter item, and every chosen file
// opens with that filter. Each file that opens has its cue list offered; a file that fails is
// skipped. The window refreshes once at the end, and a cancelled dialog gives no files.
void TFormMain::OpenFilesFrom(const QString& folder) {
    FileDialogRequest request;
    request.folder = folder;
    request.filters = NameFilters(manager_->OpenFilter());
    request.multiple = true;
    const QStringList files = prompts_.openFiles(request);
    std::string filter;
    GetFilterItem(manager_->OpenFilter().toStdString(), request.filterIndex + 1, filter);
    for (const QString& file : files)
        if (manager_->OpenFile(file.toStdString(), QString::fromStdString(filter))) OfferCueList(file);
    RefreshAll();
}

// The suffix is compared in lower case, so VWK matches too. handled is set for both side-page
// suffixes even when the load fails, so the caller can tell a failed file of ours from a file that
// is not ours. The result is true only when the file was loaded and its page shown.
bool TFormMain::OpenSidePageFile(const QString& fileName, bool* handled) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (handled) *handled = suffix == QLatin1String("vwk") || suffix == QLatin1String("vmk");
    if (suffix == QLatin1String("vwk")) {
        if (!projectPage_->LoadWorkspace(fileName)) return false;
        PageControlMultiFunction->setCurrentWidget(projectPage_);
        return true;
    }
    if (suffix == QLatin1String("vmk")) {
        // The cue file is named after its audio file: dropping the four characters turns
        // song.wav.vmk into song.wav. If that file does not exist, nothing opens. The open goes
        // through the host so AfterOpen and the refresh run as they do for the pages.
        const QString audio = fileName.left(fileName.size() - 4);
        if (!QFileInfo(audio).isFile() || !sidePageHost_->OpenDocument(audio)) return false;
        PageControlMultiFunction->setCurrentWidget(cueListPage_);
        return true;
    }
    return false;
}

} // namespace velmor
