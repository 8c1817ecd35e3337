/*
 * Builds and runs the main window. The constructor makes the menus, pop-ups, tool bars,
 * working-info panel, wave area and status bar, then makes commands from the command catalogue and
 * wires them to their handlers. The wave object manager owns the documents, and the view store
 * turns its changes into repaints, time-field refreshes and command-state refreshes. Each document
 * is mirrored as a tab and as an item of the window menu. Wave summaries are computed in small
 * slices on a zero-interval timer and kept per document for painting. Initialize loads the
 * plug-ins, and Shutdown, which the destructor also runs, finalizes the manager.
 */
#include "TFormMain.h"

#include "TPowerMeter.h"

#include "PaintBox.h"
#include "PlugInUIBuilder.h"
#include "ProgramLibrary.h"
#include "Prompts.h"
#include "SidePageHost.h"
#include "TClipThumbnail.h"
#include "TClipboardArrayManager.h"
#include "TDataModules.h"
#include "TDlgProgress.h"
#include "TDlgRecord.h"
#include "TDlgSampleInfo.h"
#include "TOptions.h"
#include "TPrintRecord.h"
#include "TRecordExtras.h"
#include "TUpdateCheckRecord.h"
#include "TWaveObjectManager.h"
#include "TWaveOutClipPlayer.h"
#include "TabSheetFavoriteFiles.h"
#include "TabSheetProject.h"
#include "TimeFieldEditor.h"
#include "UiTurns.h"
#include "ViewStore.h"
#include "WavePointer.h"
#include "WaveSummary.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <map>

namespace velmor {

// The per-document wave summaries, keyed by document index, together with what the summary timer
// needs between its slices.
struct TFormMain::Summaries {
    // An entry is erased when its data turns out unreadable or its tab is removed; Summary hands
    // out pointers into this map, and a pointer stays valid until its entry is erased.
    std::map<int, WaveSummary> kept;
    std::map<int, uint64_t> unreadable; // document -> data version whose summary could not be read
    QElapsedTimer shown;                // the last repaint for a growing summary
};

namespace {

// One row per menu for buildLayout. A submenu's row must come after its parent's row: otherwise
// menus_ does not hold the parent yet, and the submenu lands on the menu bar.
struct MenuName {
    const char* name;
    const char* caption;
    const char* parent; // "" for the menu bar
};
const MenuName kMenus[] = {
    {"MenuFile", "文件(&F)", ""},
    {"MenuEdit", "编辑(&E)", ""},
    {"MenuView", "查看(&V)", ""},
    {"MenuMedia", "播放(&M)", ""},
    {"MenuPlugIn", "效果(&P)", ""},
    {"MenuCueList", "标记列表(&C)", ""},
    {"MenuFavorite", "常用文件(&A)", ""},
    {"MenuProject", "工作区(&W)", ""},
    {"MenuFileList", "窗口(&D)", ""},
    {"MenuTools", "工具(&T)", ""},
    {"MenuOptions", "选项(&O)", ""},
    {"MenuHelp", "帮助(&H)", ""},
    {"SubMenuEditClipboard", "剪贴板(&B)", "MenuEdit"},
    {"SubMenuViewScale", "比例(&S)", "MenuView"},
};
// Pop-up menus that belong to no menu bar entry; they are made by buildLayout and opened by the
// widgets' context-menu requests.
const char* const kPopups[] = {
    "PPMFile",    "PPMWavShape",         "PopupMenuHRuller", "PopupMenuVRuller", "PopupMenuEffectButtons",
    "PPMDisplay", "PopupMenuViewFormat", "PPMFrequency",     "PPMBitRate",       "PPMChannels"};
// The order sets the layout: a second row of tool bars starts at ToolBarMedia, so the first three
// bars share the top row.
const char* const kToolBars[] = {"ToolBarFile", "ToolBarEdit", "ToolBarPosition", "ToolBarMedia",
                                 "ToolBarView", "ToolBarHelp", "ToolBarTools"};
// This list and kTimeEdits run in parallel: index r*3+c names a label and its edit, with the
// selection in 0..2 and the view in 3..5.
const char* const kTimeFields[] = {"STTSelBegin",  "STTSelEnd",  "STTSelLength",
                                   "STTViewBegin", "STTViewEnd", "STTViewLength"};
const char* const kTimeEdits[] = {"EditSelBegin",  "EditSelEnd",  "EditSelLength",
                                  "EditViewBegin", "EditViewEnd", "EditViewLength"};

// Makes an empty named label; its text is set later by whatever fills that panel or field.
QLabel* label(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// The order of construction matters. The view store takes the manager, the time-field editor takes
// the view store, and the editor must exist before buildLayout registers the fields with it. The
// summary timer is made before RefreshAll, because Repaint starts that timer.
TFormMain::TFormMain(Prompts& prompts, TOptions& options, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts), options_(options), modules_(std::make_unique<TDataModules>()),
      printLibrary_(std::make_unique<ProgramLibrary>(kPrintLibraryFile)),
      updateLibrary_(std::make_unique<ProgramLibrary>(kUpdateLibraryFile)) {
    setObjectName("FormMain");
    CreateClipboardArray(prompts_, ClipOutlets{[](QObject* parent) { return MakeWaveOutClipPlayer(parent); },
                                               [] { return MakeClipThumbnail(); }});
    manager_ = std::make_unique<TWaveObjectManager>(prompts_, this);
    view_ = std::make_unique<ViewStore>(*manager_, ViewStore::Refreshes{[this](uint32_t parts) { Repaint(parts); },
                                                                        [this] { RefreshTimeFields(); },
                                                                        [this] { RefreshCommandStates(); }});
    timeFields_ = std::make_unique<TimeFieldEditor>(*view_, [this](const QString& name) { return Command(name); });
    summaries_ = std::make_unique<Summaries>();
    buildLayout();
    buildCommands();
    connectWidgets();
    setupPointer();
    connectSidePages();
    resize(960, 640);
    summaryTimer_ = new QTimer(this);
    // A zero interval runs one summary slice per pass of the event loop, so the window keeps
    // responding between slices.
    summaryTimer_->setInterval(0);
    connect(summaryTimer_, &QTimer::timeout, this, &TFormMain::summarySlice);
    RefreshAll();
}

// Shutdown finalizes the manager before the progress dialog and the clipboard array go.
TFormMain::~TFormMain() {
    delete PageControlMultiFunction; // the side pages use the manager and the prompts to the end
    Shutdown();
    delete progress_;
    FreeClipboardArray();
    // callLoaded does not load the library again here; the printer pointer itself is the entry's
    // data.
    if (printer_) printLibrary_->callLoaded(kPrintReleaseOrdinal, printer_, 0);
}

// Options are applied first. A stored view format outside 1..4 falls back to 1: a stored 7, for
// example, gives 1.
bool TFormMain::Initialize(const std::string& plugInFolder, PlugInLoadProgress* progress) {
    TWaveObjectManager& m = *manager_;
    ApplyOptions();
    m.FViewFormat = options_.ViewFormat >= 1 && options_.ViewFormat <= 4 ? options_.ViewFormat : 1;
    // The change hook is set before the manager initializes, so changes made while the plug-ins
    // load already reach WaveManagerChange.
    m.FOnChange = [this](TWaveObjectManager&) { WaveManagerChange(); };
    // The progress dialog is made once and reused by later calls.
    if (!progress_) progress_ = new TDlgProgress();
    builder_ = new PlugInUIBuilder(PlugInUIHost{menu("MenuPlugIn"), menu("MenuHelp"), PgCtrlEffectButtons,
                                                modules_->dualList("Plugin"), modules_->disabledList("Plugin"),
                                                modules_->plainList("Plugin")},
                                   this);
    const bool started = m.Initialize(plugInFolder, builder_, progress);
    // The builder gets the plug-in manager only after m.Initialize, which itself receives the
    // builder.
    builder_->SetManager(m.PlugInManager());
    BuildToolsMenu();
    // The tools menu and the side pages are built even when the manager did not start; the caller
    // still gets false.
    startSidePages();
    RefreshAll();
    return started;
}

void TFormMain::Shutdown() {
    // A null builder means the window was never initialized or was already shut down, so an
    // explicit Shutdown followed by the destructor finalizes only once.
    if (!builder_) return;
    manager_->Finalize();
    delete builder_;
    builder_ = nullptr;
}

// ---- layout

void TFormMain::buildLayout() {
    for (const MenuName& m : kMenus) {
        // An empty parent string marks a top-level menu; a submenu goes under the menu already
        // made for its parent.
        QMenu* parent = *m.parent ? menus_.value(m.parent) : nullptr;
        QMenu* created =
            parent ? parent->addMenu(QString::fromUtf8(m.caption)) : menuBar()->addMenu(QString::fromUtf8(m.caption));
        created->setObjectName(m.name);
        menus_.insert(m.name, created);
    }
    for (const char* name : kPopups) {
        auto* popup = new QMenu(this);
        popup->setObjectName(name);
        menus_.insert(name, popup);
    }
    CentralArea = new QWidget(this);
    CentralArea->setObjectName("CentralArea");
    auto* column = new QVBoxLayout(CentralArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    PanelSpeedBar = new QWidget(CentralArea);
    PanelSpeedBar->setObjectName("PanelSpeedBar");
    // Two rows, so that every button shows in a window of ordinary width.
    auto* rows = new QVBoxLayout(PanelSpeedBar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QHBoxLayout* bars = nullptr;
    for (const char* name : kToolBars) {
        // A new row starts for the first bar and again at ToolBarMedia; the stretch closes the row
        // before it, so its bars stay packed to the left.
        if (!bars || QLatin1String(name) == QLatin1String("ToolBarMedia")) {
            if (bars) bars->addStretch();
            bars = new QHBoxLayout;
            rows->addLayout(bars);
        }
        auto* bar = new QToolBar(PanelSpeedBar);
        bar->setObjectName(name);
        bar->setIconSize(QSize(20, 20));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bars->addWidget(bar);
        toolBars_.insert(name, bar);
    }
    // Closes the last row in the same way; bars is set, because kToolBars is not empty.
    bars->addStretch();
    column->addWidget(PanelSpeedBar);

    // Each tab carries its document index as tab data, so the tab order need not follow the
    // document numbers.
    PgCtrlFileList = new QTabBar(CentralArea);
    PgCtrlFileList->setObjectName("PgCtrlFileList");
    PgCtrlFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(PgCtrlFileList);
    column->addWidget(buildWorkingInfo());

    SplitterMain = new QSplitter(Qt::Horizontal, CentralArea);
    SplitterMain->setObjectName("SplitterMain");
    SplitterMain->addWidget(buildSidePages());
    SplitterMain->addWidget(buildWaveArea());
    // Only the wave area takes the extra width when the splitter grows.
    SplitterMain->setStretchFactor(1, 1);
    SplitterMain->setSizes({kSidePaneDesignWidth, 740});
    column->addWidget(SplitterMain, 1);

    PgCtrlEffectButtons = new QTabWidget(CentralArea);
    PgCtrlEffectButtons->setObjectName("PgCtrlEffectButtons");
    PgCtrlEffectButtons->setContextMenuPolicy(Qt::CustomContextMenu);
    PgCtrlEffectButtons->setMaximumHeight(90);
    column->addWidget(PgCtrlEffectButtons);
    setCentralWidget(CentralArea);
    buildStatusBar();
}

QWidget* TFormMain::buildWorkingInfo() {
    auto* panel = new QWidget(CentralArea);
    panel->setObjectName("PanelWorkingInfo");
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    auto* current = new QVBoxLayout;
    // The current-time labels open the view-format pop-up on a context-menu request.
    for (const char* name : {"STTCurrentTime", "STTCurrentTimeName"}) {
        QLabel* text = label(name, panel);
        text->installEventFilter(this);
        text->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(text, &QWidget::customContextMenuRequested, this,
                [this, text](const QPoint& at) { menu("PopupMenuViewFormat")->popup(text->mapToGlobal(at)); });
        current->addWidget(text);
    }
    row->addLayout(current);
    auto* grid = new QGridLayout;
    const char* const heads[] = {"选区", "视图"};
    const char* const columns[] = {"开始", "结束", "长度"};
    // Row 0 holds the column heads and column 0 the row heads; field (r, c) goes in cell (r+1,
    // c+1).
    for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(QString::fromUtf8(columns[c]), panel), 0, c + 1);
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(heads[r]), panel), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            // For example, r=1 and c=2 give i=5: STTViewLength with EditViewLength.
            const int i = r * 3 + c;
            QLabel* field = label(kTimeFields[i], panel);
            field->setFrameShape(QFrame::Panel);
            field->setFrameShadow(QFrame::Sunken);
            field->setMinimumWidth(110);
            grid->addWidget(field, r + 1, c + 1);
            // The factory makes the edit hidden, in the same grid cell as its label; when it is
            // called is up to the time-field editor. It captures only values, not this.
            timeFields_->add(kTimeFields[i], field, [panel, grid, i, r, c] {
                auto* edit = new QLineEdit(panel);
                edit->setObjectName(kTimeEdits[i]);
                edit->hide();
                grid->addWidget(edit, r + 1, c + 1);
                return edit;
            });
        }
    }
    row->addLayout(grid);
    PageControlClipboardContent = new QTabWidget(panel);
    PageControlClipboardContent->setObjectName("PageControlClipboardContent");
    PageControlClipboardContent->setTabPosition(QTabWidget::South);
    // Ten clipboard sheets named 1..10; the sheet at index 0 stands for clipboard 1, which
    // connectWidgets relies on when it adds 1.
    for (int i = 1; i <= 10; ++i) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheetClipboard%1").arg(i));
        auto* lay = new QHBoxLayout(sheet);
        lay->setContentsMargins(2, 2, 2, 2);
        auto* thumb = new PaintBox(QStringLiteral("PaintBoxClipShape%1").arg(i), sheet);
        thumb->setFixedSize(60, 24);
        // The thumbnail only fills itself with silver.
        thumb->OnPaint = [thumb](QPainter& p) { p.fillRect(thumb->rect(), wavecolors::kSilver); };
        lay->addWidget(thumb);
        lay->addWidget(label(QStringLiteral("STTClipFormat%1").arg(i), sheet), 1);
        PageControlClipboardContent->addTab(sheet, QString::number(i));
    }
    row->addWidget(PageControlClipboardContent, 1);
    auto* clipBar = new QToolBar(panel);
    clipBar->setObjectName("ToolBarClipboardMedia");
    const char* const clipButtons[][2] = {{"ToolButtonClipboardMediaPlay", "media-playback-start"},
                                          {"ToolButtonClipboardMediaPause", "media-playback-pause"},
                                          {"ToolButtonClipboardMediaStop", "media-playback-stop"}};
    // The clipboard media buttons start disabled and have no text, only theme icons.
    for (const auto& b : clipButtons) {
        QAction* a = clipBar->addAction(QIcon::fromTheme(b[1]), QString());
        a->setObjectName(b[0]);
        a->setEnabled(false);
    }
    row->addWidget(clipBar);
    return panel;
}

QWidget* TFormMain::buildWaveArea() {
    auto* area = new QWidget;
    area->setObjectName("PanelWaveArea");
    // A grid with the corner button at (0,0), the rulers along the top and the left, the wave in
    // the middle, the meter at its right and the position bar below it.
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* side = new QPushButton(QStringLiteral("<---|"), area);
    side->setObjectName("ButtonMaxWaveShape");
    side->setFixedSize(56, 18);
    side->setFocusPolicy(Qt::NoFocus);
    PaintBoxHRuller = new PaintBox("PaintBoxHRuller", area);
    PaintBoxHRuller->setFixedHeight(18);
    PaintBoxVRuller = new PaintBox("PaintBoxVRuller", area);
    PaintBoxVRuller->setFixedWidth(56);
    PaintBoxWaveShape = new PaintBox("PaintBoxWaveShape", area);
    PaintBoxWaveShape->setMinimumSize(200, 120);
    PaintBoxWaveShape->setContextMenuPolicy(Qt::PreventContextMenu);
    PaintBoxPosition = new PaintBox("PaintBoxPosition", area);
    PaintBoxPosition->setFixedHeight(10);
    // The playback level meter, bound to the settings; the play engine feeds it (WirePlayback).
    auto* meter = new TPowerMeter(area);
    meter->setObjectName("PowerMeterPlay");
    meter->setFixedWidth(62);
    meter->SetMaxValue(32768);
    meter->BindOptions(options_.LevelMeterRange, options_.LevelMeterKeepPeak, options_.LevelMeterKeepValley,
                       options_.LevelMeterDSValue, options_.LevelMeterMethod);
    PowerMeterPlay = meter;
    grid->addWidget(side, 0, 0);
    grid->addWidget(PaintBoxHRuller, 0, 1);
    grid->addWidget(PaintBoxVRuller, 1, 0);
    grid->addWidget(PaintBoxWaveShape, 1, 1);
    grid->addWidget(meter, 1, 2);
    grid->addWidget(PaintBoxPosition, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    PaintBoxWaveShape->OnPaint = [this](QPainter& p) {
        // While a long edit runs, only the kept image is painted, at the active wave's vertical
        // offset, or 0 when there is none.
        if (UiTurns::Active()) { // a long edit is moving the data: what it shows is settled only at its end
            const TWaveObject* wave = manager_->ActiveWave();
            renderer_.PaintKeptWave(p, PaintBoxWaveShape->width(), PaintBoxWaveShape->height(),
                                    wave ? wave->FView.VerticalOffset : 0);
            return;
        }
        // The redraw flag is read, handed to the renderer and written back, so the manager holds
        // whatever value the renderer leaves in it.
        bool redraw = manager_->RedrawWave();
        renderer_.PaintWaveShape(manager_->ActiveWave(), p, PaintBoxWaveShape->width(), PaintBoxWaveShape->height(),
                                 redraw, Summary(manager_->GetActiveWave()));
        manager_->SetRedrawWave(redraw);
        // Any failure the renderer recorded during this paint is reported after the paint.
        reportDrawingFailure();
    };
    PaintBoxHRuller->OnPaint = [this](QPainter& p) {
        renderer_.PaintHRuller(manager_->ActiveWave(), manager_->FViewFormat, p, PaintBoxHRuller->width(),
                               PaintBoxHRuller->height());
    };
    PaintBoxVRuller->OnPaint = [this](QPainter& p) {
        renderer_.PaintVRuller(manager_->ActiveWave(), p, PaintBoxVRuller->width(), PaintBoxVRuller->height());
    };
    PaintBoxPosition->OnPaint = [this](QPainter& p) {
        renderer_.PaintPosition(manager_->ActiveWave(), p, PaintBoxPosition->width(), PaintBoxPosition->height());
    };
    return area;
}

// The pointer takes the wave area's mouse and the window's wheel; the pop-up areas show the pop-up cursor.
void TFormMain::setupPointer() {
    pointer_ = std::make_unique<WavePointer>(
        *view_, options_, WavePointer::Boxes{PaintBoxWaveShape, PaintBoxHRuller, PaintBoxVRuller, PaintBoxPosition},
        WavePointer::Commands{[this] { MItemEditSelectAllClick(); }, [this] { MItemViewVerticalResetClick(); }}, this);
    // Needs the widgets and the status panels that buildLayout made, so it must run after
    // buildLayout.
    PgCtrlFileList->setCursor(WavePointer::ScreenCursor(6));
    findChild<QWidget*>("PanelWorkingInfo")->setCursor(WavePointer::ScreenCursor(6));
    for (int i : {2, 3, 4, 6}) panels_[i]->setCursor(WavePointer::ScreenCursor(6));
    setupSidePane();
}

bool TFormMain::AutoScrolling() const { return pointer_->autoScrolling(); }

// All wheel input on the window goes to the pointer.
void TFormMain::wheelEvent(QWheelEvent* e) { pointer_->wheel(e); }

void TFormMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    // Eight panels; only panel 0 stretches, and it also shows the status tips (see event).
    const int widths[] = {170, 110, 80, 50, 60, 60, 170, 90};
    for (int i = 0; i < 8; ++i) {
        QLabel* panel = label(QStringLiteral("StatusPanel%1").arg(i), bar);
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(panel, i == 0 ? 1 : 0);
        panels_.append(panel);
    }
    panels_[7]->setText(QStringLiteral("Velmor"));
    // Panels 2, 3, 4 and 6 open their menus on a click or a context-menu request.
    for (int i : {2, 3, 4, 6}) {
        // The event filter and the context-menu request both reach these panels; the request goes
        // to StatusPanelClick with the panel's index.
        panels_[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        panels_[i]->installEventFilter(this);
        connect(panels_[i], &QWidget::customContextMenuRequested, this,
                [this, i](const QPoint&) { StatusPanelClick(i); });
    }
}

QString TFormMain::StatusPanelText(int index) const {
    // An index out of range gives an empty string rather than failing.
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

// ---- commands

QMenu* TFormMain::menu(const QString& name) const { return menus_.value(name); }
QToolBar* TFormMain::toolBar(const QString& name) const { return toolBars_.value(name); }

void TFormMain::buildCommands() {
    for (const CommandRow& row : commandCatalogue()) {
        const QString name = QString::fromLatin1(row.Name);
        // A caption of "-" makes a separator in the row's menu, named after the row, and no
        // action.
        if (QString::fromUtf8(row.Caption) == QLatin1String("-")) {
            menu(row.Menu)->addSeparator()->setObjectName(name);
            continue;
        }
        auto* action = new QAction(QString::fromUtf8(row.Caption), this);
        action->setObjectName(name);
        // The shortcut, icon, menu and button fields are each optional; an empty string or a null
        // shortcut skips that part.
        if (row.Shortcut) action->setShortcut(QKeySequence(row.Shortcut));
        if (*row.Icon) action->setIcon(QIcon::fromTheme(row.Icon));
        actions_.insert(name, action);
        if (row.Handler) on(action, [this, handler = row.Handler] { (this->*handler)(); });
        if (*row.Menu) menu(row.Menu)->addAction(action);
        if (*row.Button) {
            QToolBar* bar = toolBar(row.ToolBar);
            bar->addAction(action);
            bar->widgetForAction(action)->setObjectName(row.Button);
        }
        // Popups is a list of popup/item pairs separated by ';'. With a row named A and Popups
        // "P1/A;P2/B", P1 gets A itself and P2 gets a copy named B.
        for (const QString& place : QString::fromLatin1(row.Popups).split(';', Qt::SkipEmptyParts)) {
            const QString popup = place.section('/', 0, 0), item = place.section('/', 1, 1);
            if (item == name) {
                menu(popup)->addAction(action);
                continue;
            }
            auto* copy = new QAction(action->icon(), action->text(), this);
            copy->setObjectName(item);
            // The state is copied once here, because changed fires only on later changes; the
            // connection then keeps the copy in step.
            copy->setEnabled(action->isEnabled());
            connect(copy, &QAction::triggered, action, &QAction::trigger);
            connect(action, &QAction::changed, copy, [action, copy] {
                copy->setEnabled(action->isEnabled());
                copy->setText(action->text());
                copy->setVisible(action->isVisible());
            });
            menu(popup)->addAction(copy);
            // The copy is registered under its own name, so lookups through actions_ find it like
            // any other action.
            actions_.insert(item, copy);
        }
    }
    // The pop-up of the document tabs also opens and makes documents.
    for (const char* name : {"PPMItemShowDiskFree", "PPMItemShowFileSize"}) actions_.value(name)->setCheckable(true);
    // Two checkable pairs; the file size and the effect name start checked.
    actions_.value("PPMItemShowFileSize")->setChecked(true);
    for (const char* name : {"PPMItemShowEffectName", "PPMItemHideEffectName"})
        actions_.value(name)->setCheckable(true);
    actions_.value("PPMItemShowEffectName")->setChecked(true);
    // The view formats: tags 0..3 give formats 1..4; the current one is checked when the menu opens.
    const char* const formats[] = {"&1. 字节长度", "&2. 时:分:秒:1/30秒", "&3. 分:秒:千分秒", "&4. 样本长度"};
    QMenu* viewFormats = menu("PopupMenuViewFormat");
    // Tag 0 makes PPMItemViewFormat1, which calls SetViewFormat(1), and so on up to format 4.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* item = viewFormats->addAction(QString::fromUtf8(formats[tag]));
        item->setObjectName(QStringLiteral("PPMItemViewFormat%1").arg(tag + 1));
        item->setCheckable(true);
        on(item, [this, tag] { SetViewFormat(tag + 1); });
    }
    // The format menus of the status bar: the tag picks the value; the data is relabelled, not converted.
    for (int tag = 1; tag <= 8; ++tag) {
        // Tags 1..7 show kStatusRates[0..6], and tag 8 is the custom item; the tag goes to
        // PPMFormatItemClick with 'F'.
        QAction* item =
            menu("PPMFrequency")
                ->addAction(tag <= 7 ? QString::number(kStatusRates[tag - 1]) : QStringLiteral("自定义..."));
        item->setObjectName(QStringLiteral("PPMFreqItem%1").arg(tag));
        item->setCheckable(true);
        actions_.insert(item->objectName(), item);
        on(item, [this, tag] { PPMFormatItemClick('F', tag); });
    }
    const char* const bits[] = {"8 位", "16 位"};
    const char* const channels[] = {"单声道", "立体声"};
    // Both the bit and the channel menus have tags 1 and 2, told apart by 'B' or 'C'.
    for (int tag = 1; tag <= 2; ++tag) {
        QAction* b = menu("PPMBitRate")->addAction(QString::fromUtf8(bits[tag - 1]));
        b->setObjectName(QStringLiteral("PPMBitRateItem%1").arg(tag));
        b->setCheckable(true);
        on(b, [this, tag] { PPMFormatItemClick('B', tag); });
        QAction* c = menu("PPMChannels")->addAction(QString::fromUtf8(channels[tag - 1]));
        c->setObjectName(QStringLiteral("PPMChannelsItem%1").arg(tag));
        c->setCheckable(true);
        on(c, [this, tag] { PPMFormatItemClick('C', tag); });
    }
    // The check follows the name's trailing digit: format 3 checks PPMItemViewFormat3 and unchecks
    // the rest.
    connect(viewFormats, &QMenu::aboutToShow, this, [this, viewFormats] {
        for (QAction* item : viewFormats->actions())
            item->setChecked(item->objectName().endsWith(QString::number(manager_->FViewFormat)));
    });
}

// The signals of the window's own widgets; the commands run the handlers their catalogue rows name.
void TFormMain::connectWidgets() {
    // The group makes the ten clipboard items exclusive, with clipboard 1 checked at the start.
    auto* clipSlots = new QActionGroup(this);
    for (int tag = 1; tag <= 10; ++tag) {
        QAction* item = actions_.value(QStringLiteral("MItemEditClipboard%1").arg(tag));
        item->setCheckable(true);
        item->setChecked(tag == 1);
        clipSlots->addAction(item);
    }
    // The sheet index starts at 0 and clipboards at 1, so index 0 selects clipboard 1.
    connect(PageControlClipboardContent, &QTabWidget::currentChanged, this,
            [this](int index) { MItemEditClipboardClick(index + 1); });
    connect(PgCtrlFileList, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 when the last tab goes; that case is ignored.
        if (index >= 0) FileListOnClick(PgCtrlFileList->tabData(index).toInt());
    });
    connect(PgCtrlFileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FileTabContextMenu(at); });
    QWidget* info = findChild<QWidget*>("PanelWorkingInfo");
    connect(info, &QWidget::customContextMenuRequested, this,
            [this, info](const QPoint& at) { menu("PPMWavShape")->popup(info->mapToGlobal(at)); });
    connect(PgCtrlEffectButtons, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu("PopupMenuEffectButtons")->popup(PgCtrlEffectButtons->mapToGlobal(at)); });
    for (PaintBox* ruler : {PaintBoxHRuller, PaintBoxVRuller}) {
        ruler->setContextMenuPolicy(Qt::CustomContextMenu);
        const char* popup = ruler == PaintBoxHRuller ? "PopupMenuHRuller" : "PopupMenuVRuller";
        connect(ruler, &QWidget::customContextMenuRequested, this,
                [this, ruler, popup](const QPoint& at) { menu(popup)->popup(ruler->mapToGlobal(at)); });
    }
    // Runs last, because it relies on the actions and widgets made above.
    buildCommandExtras();
}

// ---- the document manager's window

int TFormMain::tabOf(int waveIndex) const {
    // A linear search of the tab data; -1 when no tab holds the document.
    for (int i = 0; i < PgCtrlFileList->count(); ++i)
        if (PgCtrlFileList->tabData(i).toInt() == waveIndex) return i;
    return -1;
}

void TFormMain::AddWaveTab(int WaveIndex, const QString& Caption) {
    // Signals are blocked so that adding the first tab, which becomes current, does not call
    // FileListOnClick.
    const QSignalBlocker block(PgCtrlFileList);
    const int tab = PgCtrlFileList->addTab(Caption);
    PgCtrlFileList->setTabData(tab, WaveIndex);
    auto* item = new QAction(Caption, menu("MenuFileList"));
    // Menu items are named by document index; RenameWaveTab, RemoveWaveTab and ActivateWaveTab
    // find them by that name.
    item->setObjectName(QStringLiteral("MItemFileList%1").arg(WaveIndex));
    item->setCheckable(true);
    on(item, [this, WaveIndex] { FileListOnClick(WaveIndex); });
    menu("MenuFileList")->addAction(item);
}

void TFormMain::RenameWaveTab(int WaveIndex, const QString& Caption) {
    const int tab = tabOf(WaveIndex);
    if (tab >= 0) PgCtrlFileList->setTabText(tab, Caption);
    if (auto* item = menu("MenuFileList")->findChild<QAction*>(QStringLiteral("MItemFileList%1").arg(WaveIndex)))
        item->setText(Caption);
}

void TFormMain::RemoveWaveTab(int WaveIndex) {
    // Blocked because removing the current tab moves the current index and would otherwise
    // activate another document.
    const QSignalBlocker block(PgCtrlFileList);
    const int tab = tabOf(WaveIndex);
    if (tab >= 0) PgCtrlFileList->removeTab(tab);
    // Both summary entries are dropped, so a later document with the same index starts from
    // scratch.
    summaries_->kept.erase(WaveIndex);
    summaries_->unreadable.erase(WaveIndex);
    delete menu("MenuFileList")->findChild<QAction*>(QStringLiteral("MItemFileList%1").arg(WaveIndex));
}

void TFormMain::ActivateWaveTab(int WaveIndex, int Previous) {
    QMenu* list = menu("MenuFileList");
    // Unchecks the previous document's item, if any, before checking the new one.
    if (auto* old = list->findChild<QAction*>(QStringLiteral("MItemFileList%1").arg(Previous))) old->setChecked(false);
    if (auto* now = list->findChild<QAction*>(QStringLiteral("MItemFileList%1").arg(WaveIndex))) now->setChecked(true);
    // Blocked so that moving the tab does not feed back into FileListOnClick.
    const QSignalBlocker block(PgCtrlFileList);
    const int tab = tabOf(WaveIndex);
    if (tab >= 0) PgCtrlFileList->setCurrentIndex(tab);
}

void TFormMain::Repaint(uint32_t Parts) {
    // Each repaint schedules the summary timer, so any change of data gets summarised.
    scheduleSummaries();
    if (Parts & rpWave) PaintBoxWaveShape->update();
    if (Parts & rpHRuler) PaintBoxHRuller->update();
    if (Parts & rpVRuler) PaintBoxVRuller->update();
    if (Parts & rpPosition) PaintBoxPosition->update();
}

void TFormMain::SetInputEnabled(bool Enabled) {
    // The focus is remembered only on the disable that actually turns input off, so nested
    // disables keep the first widget.
    if (!Enabled && CentralArea->isEnabled()) focusBeforeBlock_ = focusWidget();
    menuBar()->setEnabled(Enabled);
    CentralArea->setEnabled(Enabled);
    if (Enabled) returnFocus();
}

// Every open, save and effect runs as a plug-in call with the input taken away, its dialogs included. Disabling the
// central area pushed the focus on to some other widget, and a dialog without a parent leaves the activation to
// whatever window the window manager picks: either way the keyboard shortcuts went dead. So the window takes the
// activation back, and the keys go where they were, or to the wave when that place is gone or disabled.
void TFormMain::returnFocus() {
    // Nothing is done while the window is hidden or a modal dialog is up; the remembered widget is
    // kept for the next enable.
    if (!isVisible() || QApplication::activeModalWidget()) return;
    QWidget* target = focusBeforeBlock_;
    if (!target || !target->isEnabled() || !target->isVisible() || target->window() != this) target = PaintBoxWaveShape;
    // Cleared so a later enable does not return to an old widget.
    focusBeforeBlock_ = nullptr;
    // A closed dialog may keep the activation where no window manager hands it on; activateWindow() then counts this
    // window active through its transient child and does nothing.
    if (QWindow* own = windowHandle(); own && QGuiApplication::focusWindow() != own)
        own->requestActivate();
    else
        activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

void TFormMain::SetBusyCursor(bool Busy) {
    if (Busy) {
        // Counts nested requests: two busy calls and one release keep the wait cursor, and a
        // release at zero is ignored.
        if (busy_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_ > 0 && --busy_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

// ---- summaries

const WaveSummary* TFormMain::Summary(int waveIndex) const {
    const auto it = summaries_->kept.find(waveIndex);
    return it == summaries_->kept.end() ? nullptr : &it->second;
}

bool TFormMain::SummariesCurrent() const {
    // Documents 1..kMaxWaves that exist count as current only with a complete summary that matches
    // them. Absent documents count as current, and so does one whose current data version could
    // not be read.
    for (int n = 1; n <= kMaxWaves; ++n) {
        const TWaveObject* wave = manager_->Wave(n);
        const WaveSummary* summary = Summary(n);
        const auto failed = summaries_->unreadable.find(n);
        if (wave && failed != summaries_->unreadable.end() && failed->second == wave->FDataVersion) continue;
        if (wave && (!summary || !summary->Matches(*wave) || !summary->Complete())) return false;
    }
    return true;
}

void TFormMain::scheduleSummaries() {
    // Starts only when idle, so frequent repaints do not delay a running slice.
    if (!summaryTimer_->isActive()) summaryTimer_->start();
}

// One slice of work on the active document first, then on the others; the timer stops when all are current. A
// document being processed by a plug-in or playing is left alone until the next change.
void TFormMain::summarySlice() {
    // The timer is not stopped here, so the next tick tries again.
    if (UiTurns::Active()) return; // the data is being moved: summarised after the change
    // The active document comes first and the rest follow in order: with document 3 active, the
    // order is 3, 1, 2, 4 and so on.
    std::vector<int> order{manager_->GetActiveWave()};
    for (int n = 1; n <= kMaxWaves; ++n)
        if (n != order.front()) order.push_back(n);
    for (int n : order) {
        const TWaveObject* wave = manager_->Wave(n);
        if (!wave) continue;
        const auto failed = summaries_->unreadable.find(n);
        // A document whose summary failed at this data version is skipped until its data version
        // changes.
        if (failed != summaries_->unreadable.end() && failed->second == wave->FDataVersion) continue;
        // operator[] makes an empty entry when none exists; Start resets the entry whenever it
        // does not match the wave.
        WaveSummary& summary = summaries_->kept[n];
        if (!summary.Matches(*wave)) summary.Start(*wave);
        if (summary.Complete()) continue;
        if (!summary.Step(*wave, kSummarySliceBytes)) {
            summaries_->kept.erase(n); // unreadable now: tried again after the next change of the data
            summaries_->unreadable[n] = wave->FDataVersion;
            continue;
        }
        // The wave refines as the summary grows, a few times a second.
        if (n == manager_->GetActiveWave() && WaveRenderer::WideColumns(wave, PaintBoxWaveShape->width()) &&
            (summary.Complete() || !summaries_->shown.isValid() || summaries_->shown.elapsed() >= kSummaryRepaintMs)) {
            // The timer for repaints restarts, so a growing summary repaints at most once per
            // kSummaryRepaintMs, and once more when it completes.
            summaries_->shown.start();
            PaintBoxWaveShape->update();
        }
        // Only one document advances per slice; returning keeps the timer running for the next
        // slice.
        return;
    }
    // Reached only when no document needs work.
    summaryTimer_->stop();
}

void TFormMain::reportDrawingFailure() {
    const QString failure = renderer_.takeFailure();
    // takeFailure always clears the renderer's failure, so failures that come while a message is
    // queued are dropped.
    if (failure.isEmpty() || failureQueued_) return;
    failureQueued_ = true;
    // The message is shown after the paint has returned, never from inside it.
    QTimer::singleShot(0, this, [this, failure] {
        prompts_.message(kErrorCaption, failure, PromptIcon::Error);
        failureQueued_ = false;
    });
}

bool TFormMain::event(QEvent* e) {
    // Status tips go to panel 0 and are consumed, so QMainWindow does not show them as a status
    // bar message.
    if (e->type() == QEvent::StatusTip) {
        panels_[0]->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

} // namespace velmor
