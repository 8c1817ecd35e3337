#pragma once
// The main window: the active document of the document manager as a wave with its rulers and overview bar, the
// document tabs, the time fields and clip pages, the side pages, the plug-in pages and the status bar, and every
// command of the command catalogue in its menus, tool bars and pop-ups. It is the document manager's window
// (tabs, window-menu items, repaints, input blocking) and the host of the plug-in menus and pages.
//
// Every command handler follows one pattern: call one document-manager operation, then refresh what it can have
// changed. The refresh routines bring title, status bar, time fields and the enabled state of every command up to
// date; a command whose handler is not built yet stays disabled. Failures are reported by the manager through the
// prompts service; a drawing failure is reported once, after the paint event that met it.

#include "CommandCatalogue.h"
#include "WaveManagerWindow.h"
#include "WaveRenderer.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPainter;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QWheelEvent;

class TOptions;
struct TWaveFormatRecord;

namespace velmor {

class PaintBox;
class PlugInLoadProgress;
class PlaybackEngine;
class PlugInUIBuilder;
class ProgramLibrary;
class Prompts;
class SidePageHost;
class TabSheetCueList;
class TabSheetFavoriteFiles;
class TabSheetFileBrowser;
class TabSheetProject;
class TDataModules;
class TDlgProgress;
class TDlgSampleInfo;
enum class SampleInfoPage;
class TPowerMeter;
class TDlgRecord;
class TRecordExtras;
class TRecentList;
class TWaveObjectManager;
class TimeFieldEditor;
class ViewStore;
class WaveObjectView;
class WavePointer;
class WaveSummary;

inline constexpr const char* kProgramTitle = "Velmor 2.0.0.5 正式版";
// The rates of the status bar's rate menu, tags 1..7 (tag 6 is 38,000 Hz and says so); tag 8 is another rate.
inline constexpr uint32_t kStatusRates[] = {8000, 11025, 16000, 22050, 32000, 38000, 44100};

// Steps of start-up and the orderly end that the side pages, the recording dialog, main() and the tests fill in.
// An unset hook is skipped; one that answers false counts as a failure of its step.
struct FormLifecycleHooks {
    std::function<void()> FreeFavoritesAndWorkspace;        // saves FAVORITE.INI
    std::function<bool(const QString& file)> LoadWorkspace; // .vwk; true when loaded (the page is shown here)
    // Before the window closes: false when an unsaved workspace must keep it open (its save cancelled or failed).
    std::function<bool()> QueryCloseWorkspace;
    std::function<void(const QString& file)> RunSchedule;   // .vrs: load it into the recording dialog, record
    std::function<void(const QString& file)> ShowRawFormat; // file information on its raw-format page
    std::function<void(const QString& file)> OfferCueList;  // the cue list of a file just opened
    std::function<void()> AskSaveCueList;                   // before each document closes
    // Before work files go to the options' temporary folder: at start and after the settings.
    std::function<void(const QString& folder)> HoldTempFolder;
};

class TFormMain : public QMainWindow, public WaveManagerWindow {
    Q_OBJECT
public:
    TFormMain(Prompts& prompts, TOptions& options, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Hands the options to the document manager, loads the plug-ins of plugInFolder with their menus and pages
    // (reporting to progress, may be nil), and refreshes everything. False when the manager could not start.
    bool Initialize(const std::string& plugInFolder, PlugInLoadProgress* progress = nullptr);
    // Unloads the plug-ins and frees the documents; the window stays.
    void Shutdown();

    TWaveObjectManager& Manager() { return *manager_; }
    // The engine documents, the preview document and nothing else play through; the window joins it to the level
    // meter, the play-position text and the wave's cursor. Without one Play does nothing.
    void SetPlayEngine(PlaybackEngine* engine);
    // The recent-file submenu of File.
    TRecentList* RecentFileList = nullptr;
    // Rounds of one millisecond Play waits for a playback that is stopping before it gives up.
    static constexpr int kPlayWaitRounds = 1000;
    QAction* Command(const QString& name) const { return actions_.value(name); }
    // Whether the command of this object name runs a handler when triggered.
    bool HasHandler(const QString& name) const { return handled_.contains(name); }
    // The side pages take their commands through this, and connect every one they take.
    QAction* PageCommand(const QString& name) {
        QAction* action = actions_.value(name);
        if (action) handled_.insert(name);
        return action;
    }
    QString StatusPanelText(int index) const;
    WaveRenderer& Renderer() { return renderer_; }
    // The playback level meter beside the wave.
    TPowerMeter* PowerMeterPlay = nullptr;
    // The summary kept for a document (nullptr: none yet), and whether every open document's summary is complete
    // and current. Summaries are brought up to date in slices from a zero timer after every change.
    const WaveSummary* Summary(int waveIndex) const;
    bool SummariesCurrent() const;
    static constexpr int64_t kSummarySliceBytes = 1 << 21;
    static constexpr int kSummaryRepaintMs = 150;

    // Refresh routines.
    void RefreshTitle();
    void RefreshStatusBar();
    void RefreshTimeFields();
    void RefreshCommandStates();
    void RefreshEditCaptions();
    void RefreshMediaStates();
    void RefreshClipPreview();
    void RefreshCueView();
    void RefreshAll();
    void FileListOnClick(int waveIndex);
    void WaveManagerChange();

    // The side pages (TFormMainSidePages.cpp), the cue page's step after an open and its question before a close.
    TabSheetCueList* CueListPage() const { return cueListPage_; }
    TabSheetFileBrowser* FileBrowserPage() const { return fileBrowserPage_; }
    TabSheetFavoriteFiles* FavoritesPage() const { return favoritesPage_; }
    TabSheetProject* ProjectPage() const { return projectPage_; }
    void OfferCueList(const QString& fileName);
    void AskSaveCueList();
    // File > Open with its dialog starting in folder (the window's start folder rules when empty).
    void OpenFilesFrom(const QString& folder);
    // A workspace (".vwk") or cue-list (".vmk", the audio file's name + ".vmk") file named on the command line, in a
    // LOAD line or dropped: the workspace is loaded, or the audio file opened with its cue list offered, and the page
    // comes to the front. False when the file is neither (the caller opens it as audio) or did not load.
    bool OpenSidePageFile(const QString& fileName, bool* handled = nullptr);

    // Command handlers; each row of the command catalogue names its own.
    // A handler with fixed arguments, as a row names it: bound<&TFormMain::MItemViewScaleClick, 3>.
    template <auto Handler, auto... Args> void bound() { (this->*Handler)(Args...); }
    // fromMenu: the menu or pop-up item, which always asks for the format; the tool button and Ctrl+N ask only
    // when the new-file format says so.
    void MItemFileNewClick(bool fromMenu = true);
    void MItemFileOpenClick();
    // Open with the dialog starting in this folder (favorites and workspace folders).
    void MItemFileOpenClick(const QString& startFolder);
    void MItemFileSaveClick();
    void MItemFileSaveAsClick();
    void MItemFileCloseClick();
    void MItemFileCloseAllClick();
    void MItemFileCloseAllExceptCurrentClick();
    void MItemFileExitClick();
    void MItemFileReloadClick();
    void MItemFileInfoClick();
    void MItemFilePrintSetupClick();
    void MItemFilePrintClick();
    void RecentFileListItemClick(const QString& fileName);
    void MItemEditUndoClick();
    void MItemEditRedoClick();
    void MItemEditRepeatFilterClick();
    void MItemEditEnableURMClick();
    void MItemEditSelectAllClick();
    void MItemEditSelectViewClick();
    void MItemEditSelectInvertClick();
    void MItemMediaPlayClick();
    void MItemMediaPauseClick();
    void MItemMediaStopClick();
    void MItemMediaRecordClick();
    // The recording dialog of the run, made on first use with its extension.
    TDlgRecord& RecordDialog();
    void RunScheduleFile(const QString& file);
    void MItemMediaSelectEndClick();
    void MItemMediaAddPositionToCueClick();
    void ClipboardMediaPlayClick();
    void ClipboardMediaPauseClick();
    void ClipboardMediaStopClick();
    void MItemOptionsMixerClick();
    void MItemOptionsClearRecentListClick();
    void MItemHelpContentClick();
    void MItemHelpAboutClick();
    void MItemHelpHomepageClick();
    void MItemHelpMailToAuthorClick();
    // Help pages beside the program (Urls.html, faq.html, ...), opened by the desktop; nothing on failure.
    void OpenProgramPage(const QString& page);
    // The keys handled before the menus: Ctrl+N, the space bar and Escape. True when the key was one of them.
    bool FormShortCut(const QKeyCombination& key);
    void MItemViewVerticalZoomAllClick();
    void MItemViewVerticalResetClick();
    void MItemEditFlushClipboardClick();
    void MItemEditFlushURMDataClick();
    void MItemEditPasteToNewClick();
    void MItemEditClipboardClick(int tag);
    void MItemViewPanLeftClick();
    void MItemViewPanRightClick();
    void MItemViewPanUpClick();
    void MItemViewPanDownClick();
    void MItemViewScaleClick(int tag);
    void MItemOptionsSettingsClick();
    void MItemOptionsDeviceInfoClick();
    void MItemOptionsInstallClick();
    void MItemHelpSysInfoClick();
    void MItemHelpACMInfoClick();
    void MItemHelpCheckUpdateClick();
    // Hands the options to the document manager and the clipboard slots.
    void ApplyOptions();
    // The eight cursor and selection keys.
    enum class KeyMove {
        PositionLeft,
        PositionRight,
        PositionHome,
        PositionEnd,
        SelectLeft,
        SelectRight,
        SelectHome,
        SelectEnd
    };
    void moveByKey(KeyMove move);
    // The edit commands that are one operation of the document manager (stopFirst: playback stops first).
    void editOp(bool (TWaveObjectManager::*op)(), bool stopFirst);
    // The view commands that are one operation of the active document.
    void viewOp(bool (WaveObjectView::*op)());
    // Status panel 6 shows the free disk space or the document's size.
    void PPMDisplayItemClick(bool diskFree);
    // The time format of every time text (1..4): the document manager's, then the texts are refreshed.
    void SetViewFormat(int32_t viewFormat);
    // Whether a time field's edit is open.
    bool EditingTimeField() const;
    // Status panels 2, 3, 4 and 6: their menus, with the current value checked (not while playing).
    void StatusPanelClick(int panel);
    // Relabels the active document: which is 'F' (rate, tags 1..7), 'B' (bits, 1..2) or 'C' (channels, 1..2); an
    // undo step of the format comes first when undo is on.
    void PPMFormatItemClick(char which, int tag);
    void PPMEffectNameClick(bool show);
    // Tools: the configure dialog, then the user's tools built anew into MenuTools.
    void MItemToolsConfigureClick();
    void BuildToolsMenu();

    // Whether a drag on the wave or the horizontal ruler rests outside its area and scrolls on.
    bool AutoScrolling() const;

    // The side pane: the button collapses it to 1 pixel (remembering the width) or restores it; the width goes to
    // the options' PageControlMultiFunctionWidth.
    int SidePaneRestoreWidth = 0;
    // The pane's width as the window is designed; a first run starts collapsed and the button opens it this wide.
    static constexpr int kSidePaneDesignWidth = 220;
    int SidePaneWidth() const;
    void SetSidePaneWidth(int width);
    void ButtonMaxWaveShapeClick();
    void SplitterMainMoved();

    // ---- Start-up and orderly end (TFormMainLifecycle.cpp)
    FormLifecycleHooks Hooks;
    QString ScheduleFileArgument;
    bool MainCreated = false, FirstShowPending = true, FirstActivation = true, QueueDdeFiles = true;
    static constexpr int kMaxQueuedFiles = 1024;
    // The wiring of the window in its order; progress (may be nil) reports the loading of the plug-ins. False when
    // the document manager could not start.
    bool FormCreate(const std::string& plugInFolder, PlugInLoadProgress* progress);
    // Once: the command-line files, then what LOAD lines queued meanwhile, in arrival order. closeSplash runs first
    // when there are files, so that no question hides behind the splash.
    void FormShow(const QStringList& files, const std::function<void()>& closeSplash = nullptr);
    // Once: maximises the window and starts a scheduled recording named on the command line.
    void FormActivate();
    // A macro line from the instance socket: true when it is a macro of the command catalogue and was taken. Files
    // wait in the queue while the window is busy (an open, a save, a plug-in run, a modal dialog, another macro).
    bool DDESCqzcoExecuteMacro(const QString& line);
    // Files by their extension: .vwk is a workspace, .vmk the cue list of the audio file it names, .vrs a scheduled
    // recording, anything else an audio file. The one way files from the command line, the socket and drops open.
    void OpenByExtension(const QString& file);
    // After a file has opened, by any path: raw-format check, cue offer, recent list, last open folder.
    void AfterOpen(const QString& file);
    // File information of the active document (stop, the dialog on its page, and on OK the lists and format with
    // their undo step, unsaved, redrawn); false when nothing changed. The one dialog is made by FormCreate.
    bool ExecuteFileInfo(SampleInfoPage page);
    TDlgSampleInfo* DlgSampleInfo = nullptr;
    // Queued files waiting for an idle window.
    int QueuedFileCount() const { return static_cast<int>(fileQueue_.size()); }
    // Whether closing may go on; asks what it must (documents, workspace) and saves the options.
    bool FormClose();
    // Everything the window ends with, once: recent list, mixer, side pages, documents, clip files.
    void FormDestroy();
    // The session ends (SIGTERM, SIGHUP): nothing is asked, every event loop is left, and the documents' data files
    // and the clip files go before FormDestroy.
    void EndSession();
    bool SessionEnding() const { return sessionEnding_; }
    // Deletes the documents' temporary data files and the clip files, without asking.
    void DeleteSessionFiles();
    // Whether outside requests must wait now.
    bool BusyForOutsideRequests() const;

    // WaveManagerWindow
    void AddWaveTab(int WaveIndex, const QString& Caption) override;
    void RenameWaveTab(int WaveIndex, const QString& Caption) override;
    void RemoveWaveTab(int WaveIndex) override;
    void ActivateWaveTab(int WaveIndex, int Previous) override;
    void Repaint(uint32_t Parts) override;
    void SetInputEnabled(bool Enabled) override;
    void SetBusyCursor(bool Busy) override;
    void* ParentWindow() override { return static_cast<QWidget*>(this); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void buildLayout();
    QWidget* buildWorkingInfo();
    QWidget* buildSidePages();
    void connectSidePages();
    void startSidePages();
    QWidget* buildWaveArea();
    void buildStatusBar();
    void buildCommands();
    QMenu* menu(const QString& name) const;
    QToolBar* toolBar(const QString& name) const;
    void connectWidgets();
    // Connects a command's trigger to its handler and notes that it has one.
    template <typename Handler> void on(QAction* action, Handler&& handler) {
        connect(action, &QAction::triggered, this, std::forward<Handler>(handler));
        handled_.insert(action->objectName());
    }
    void editCommand(const std::function<bool()>& op, bool stopFirst = true);
    void undoRedo(bool redo);
    void setGroupEnabled(CommandGroup group, bool enabled);
    void setHint(QAction* action, const QString& hint);
    void reportDrawingFailure();
    int tabOf(int waveIndex) const;
    void setupPointer();
    void setupSidePane();
    void sidePaneStored(int width);
    bool saveAs();
    void afterSave(const std::string& name);
    bool askNewFileFormat(TWaveFormatRecord& format);
    void stopPlayback();
    bool playWaitGivesUp();
    void buildCommandExtras();
    // A right click on a document's tab selects it and closes it; elsewhere on the tab bar the file pop-up.
    void FileTabContextMenu(const QPoint& at);
    void paintClipThumbnail(int slot, QPainter& painter, QWidget* box);
    bool clipHasData() const;
    int64_t keyStep() const;
    void scheduleSummaries();
    void summarySlice();
    // Start-up and orderly end.
    void enqueueFiles(const QStringList& files);
    void drainFileQueue();
    bool openAudio(const QString& file);
    bool destroyed_ = false;
    bool sessionEnding_ = false;
    int macroDepth_ = 0;
    QStringList fileQueue_;
    QTimer* queueTimer_ = nullptr;

    Prompts& prompts_;
    TOptions& options_;
    std::unique_ptr<TDataModules> modules_;
    std::unique_ptr<TWaveObjectManager> manager_;
    PlugInUIBuilder* builder_ = nullptr;
    TDlgProgress* progress_ = nullptr;
    std::unique_ptr<ViewStore> view_;
    std::unique_ptr<WavePointer> pointer_;
    std::unique_ptr<TimeFieldEditor> timeFields_;
    WaveRenderer renderer_;
    bool failureQueued_ = false;
    int sidePaneWidth_ = 0; // the width given while the splitter is not laid out
    int busy_ = 0;
    // Where the keys went before a plug-in run took the input away (see returnFocus).
    QPointer<QWidget> focusBeforeBlock_;
    void returnFocus();
    struct Summaries; // per document, with the ones that could not be read
    std::unique_ptr<Summaries> summaries_;
    QTimer* summaryTimer_ = nullptr;
    PlaybackEngine* playEngine_ = nullptr;
    bool playWaiting_ = false;
    // Printing and the update check live in libraries beside the program, loaded on first use.
    std::unique_ptr<ProgramLibrary> printLibrary_, updateLibrary_;
    // The printer Print and Print setup share, made by the printing library (a PDF file when no printer is
    // installed).
    void* printer_ = nullptr;
    QString ProgramFolder() const;
    // Voice activation, cue marks, schedule and CD player of the recording dialog; outlives the dialog.
    std::unique_ptr<TRecordExtras> recordExtras_;
    std::unique_ptr<TDlgRecord> dlgRecord_; // one for the run

    QHash<QString, QAction*> actions_;
    QSet<QString> handled_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QToolBar*> toolBars_;
    QList<QLabel*> panels_;
    QTabBar* PgCtrlFileList = nullptr;
    QTabWidget* PgCtrlEffectButtons = nullptr;
    QTabWidget* PageControlMultiFunction = nullptr;
    QTabWidget* PageControlClipboardContent = nullptr;
    std::unique_ptr<SidePageHost> sidePageHost_;
    TabSheetCueList* cueListPage_ = nullptr;
    TabSheetFileBrowser* fileBrowserPage_ = nullptr;
    TabSheetFavoriteFiles* favoritesPage_ = nullptr;
    TabSheetProject* projectPage_ = nullptr;
    QSplitter* SplitterMain = nullptr;
    QWidget* PanelSpeedBar = nullptr;
    QWidget* CentralArea = nullptr;
    PaintBox* PaintBoxWaveShape = nullptr;
    PaintBox* PaintBoxHRuller = nullptr;
    PaintBox* PaintBoxVRuller = nullptr;
    PaintBox* PaintBoxPosition = nullptr;
};

} // namespace velmor
