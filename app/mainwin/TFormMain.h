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
#include "ShortcutSuspender.h"
#include "TWaveObjectManager.h"
#include "WaveManagerWindow.h"
#include "WaveRenderer.h"
#include "WaveSummary.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QCursor;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;

class TOptions;

namespace velmor {

class PaintBox;
class PlugInUIBuilder;
class Prompts;
class SidePageHost;
class TabSheetCueList;
class TabSheetFavoriteFiles;
class TabSheetFileBrowser;
class TabSheetProject;
class TDataModules;
class TDlgProgress;
class TPowerMeter;

inline constexpr const char* kProgramTitle = "Velmor 2.0.0.5 正式版";
// The rates of the status bar's rate menu, tags 1..7 (tag 6 is 38,000 Hz and says so); tag 8 is another rate.
inline constexpr uint32_t kStatusRates[] = {8000, 11025, 16000, 22050, 32000, 38000, 44100};

class TFormMain : public QMainWindow, public WaveManagerWindow {
    Q_OBJECT
public:
    TFormMain(Prompts& prompts, TOptions& options, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Hands the options to the document manager, loads the plug-ins of plugInFolder with their menus and pages,
    // and refreshes everything. False when the manager could not start.
    bool Initialize(const std::string& plugInFolder);
    // Unloads the plug-ins and frees the documents; the window stays.
    void Shutdown();

    TWaveObjectManager& Manager() { return *manager_; }
    QAction* Command(const QString& name) const { return actions_.value(name); }
    QString StatusPanelText(int index) const;
    WaveRenderer& Renderer() { return renderer_; }
    // The playback level meter beside the wave.
    TPowerMeter* PowerMeterPlay = nullptr;
    // The summary kept for a document (nullptr: none yet), and whether every open document's summary is complete
    // and current. Summaries are brought up to date in slices from a zero timer after every change.
    const WaveSummary* Summary(int waveIndex) const;
    bool SummariesCurrent() const;
    static constexpr int64_t kSummarySliceBytes = 1 << 21;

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

    // Command handlers.
    void MItemFileNewClick();
    void MItemFileOpenClick();
    void MItemFileSaveClick();
    void MItemFileSaveAsClick();
    void MItemFileCloseClick();
    void MItemFileCloseAllClick();
    void MItemFileCloseAllExceptCurrentClick();
    void MItemFileExitClick();
    void MItemFileReloadClick();
    void MItemEditUndoClick();
    void MItemEditRedoClick();
    void MItemEditRepeatFilterClick();
    void MItemEditEnableURMClick();
    void MItemEditSelectAllClick();
    void MItemEditSelectViewClick();
    void MItemEditSelectInvertClick();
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
    // The eight cursor and selection keys, by the object name of their item.
    void moveByKey(const char* command);
    void PPMDisplayItemClick(QAction* item);
    // The time format of every time text (1..4): the document manager's, then the texts are refreshed.
    void SetViewFormat(int32_t viewFormat);
    // Time fields: a click shows the field's edit; Enter, Escape (cancel) or leaving it closes it once.
    void TimeFieldClick(const QString& field);
    void TimeEditClose(bool cancelled);
    bool EditingTimeField() const { return editingTimeField_; }
    // Status panels 2, 3, 4 and 6: their menus, with the current value checked (not while playing).
    void StatusPanelClick(int panel);
    // Relabels the active document: which is 'F' (rate, tags 1..7), 'B' (bits, 1..2) or 'C' (channels, 1..2); an
    // undo step of the format comes first when undo is on.
    void PPMFormatItemClick(char which, int tag);
    void PPMEffectNameClick(bool show);
    // Tools: the configure dialog, then the user's tools built anew into MenuTools.
    void MItemToolsConfigureClick();
    void BuildToolsMenu();

    // Pointer on the wave box.
    void PaintBoxWaveShapeMouseDown(QMouseEvent* e);
    void PaintBoxWaveShapeMouseMove(QMouseEvent* e);
    void PaintBoxWaveShapeMouseUp(QMouseEvent* e);
    void PaintBoxWaveShapeDblClick(QMouseEvent* e);
    // Rulers and overview bar (a horizontal ruler drag resting outside the ruler scrolls on like a selection).
    void PaintBoxHRullerMouseDown(QMouseEvent* e);
    void PaintBoxHRullerMouseMove(QMouseEvent* e);
    void PaintBoxHRullerMouseUp(QMouseEvent* e);
    void PaintBoxVRullerMouseDown(QMouseEvent* e);
    void PaintBoxVRullerMouseMove(QMouseEvent* e);
    void PaintBoxVRullerMouseUp(QMouseEvent* e);
    void PaintBoxPositionMouseDown(QMouseEvent* e);
    void PaintBoxPositionMouseMove(QMouseEvent* e);
    void PaintBoxPositionMouseUp(QMouseEvent* e);
    // The wheel anywhere over the window: centre the view on the pointer, then zoom in (away) or out.
    void FormMouseWheel(QPoint global, int delta);
    // A drag resting outside its area repeats its step from one timer, every kAutoScrollMs.
    static constexpr int kAutoScrollMs = 30;
    bool AutoScrolling() const { return autoScrolling_; }
    // Screen cursors 5..8: hand, pop-up, zoom, dragging hand; any other number the arrow.
    static QCursor ScreenCursor(int number);

    // The side pane: the button collapses it to 1 pixel (remembering the width) or restores it; the width goes to
    // the options' PageControlMultiFunctionWidth.
    int SidePaneRestoreWidth = 0;
    int SidePaneWidth() const;
    void SetSidePaneWidth(int width);
    void ButtonMaxWaveShapeClick();
    void SplitterMainMoved();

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
    void connectHandlers();
    void handle(const char* name, void (TFormMain::*handler)());
    void editCommand(const std::function<bool()>& op);
    void viewCommand(bool (WaveObjectView::*op)());
    void setGroupEnabled(CommandGroup group, bool enabled);
    void setHint(QAction* action, const QString& hint);
    void reportDrawingFailure();
    int tabOf(int waveIndex) const;
    int64_t pointerPosition(int x) const;
    enum class AutoScroll { Wave, Ruler };
    void setupPointer();
    void setupSidePane();
    void sidePaneStored(int width);
    void storeView(int64_t start, int64_t end, uint32_t parts);
    void storeSelection(int64_t start, int64_t end, int64_t anchor, bool selecting);
    void showPositionHint(const QMouseEvent* e);
    void selectingStep(int x);
    void rulerStep(int x);
    void startAutoScroll(AutoScroll kind, int x);
    void stopAutoScroll();
    void autoScrollTick();
    bool filterWheel(QObject* watched, QEvent* e);
    bool saveAs();
    bool clipHasData() const;
    int64_t keyStep() const;
    void shiftView(int64_t shift);
    void pan(int direction);
    void verticalPan(int pixels);
    void scheduleSummaries();
    void summarySlice();

    Prompts& prompts_;
    TOptions& options_;
    std::unique_ptr<TDataModules> modules_;
    std::unique_ptr<TWaveObjectManager> manager_;
    PlugInUIBuilder* builder_ = nullptr;
    TDlgProgress* progress_ = nullptr;
    WaveRenderer renderer_;
    bool failureQueued_ = false;
    bool ignoreNextMouseDown_ = false;
    // Drags of the rulers and the overview bar, from the press to the release.
    bool horzDragging_ = false, vertDragging_ = false, zoomDragging_ = false;
    int dragX_ = 0, dragY_ = 0;
    QTimer* autoScrollTimer_ = nullptr;
    bool autoScrolling_ = false;
    AutoScroll autoScrollKind_ = AutoScroll::Wave;
    int autoScrollX_ = 0;
    int wheelDelta_ = 0;    // wheel turns not yet a whole notch
    int sidePaneWidth_ = 0; // the width given while the splitter is not laid out
    int busy_ = 0;
    std::map<int, WaveSummary> summaries_;
    std::map<int, uint64_t> unreadable_; // document -> data version whose summary could not be read
    QTimer* summaryTimer_ = nullptr;

    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QToolBar*> toolBars_;
    QHash<QString, QLabel*> timeFields_;
    QHash<QString, QLineEdit*> timeEdits_; // by the name of the field
    QString editedField_;
    bool editingTimeField_ = false, timeEditClosing_ = false, timeEditCancelled_ = false;
    ShortcutSuspender timeFieldShortcuts_; // the keys typing into a time field needs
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
