// The main window's start-up and orderly end: FormCreate's wiring in its order, the first showing with the
// command-line files, the first activation, the one extension dispatcher and the one after-open function that files
// from the command line, the instance socket and drops all go through, the queue that holds outside requests while
// the window is busy, closing, destruction and the end of a session.

#include "TFormMain.h"

#include "EngineCaptions.h"
#include "ExtractFileExt.h"
#include "FileNameText.h"
#include "FileStatus.h"
#include "MacroLine.h"
#include "Prompts.h"
#include "RunMode.h"
#include "TClipboardArrayManager.h"
#include "TDataModules.h"
#include "TDlgSampleInfo.h"
#include "TDlgToolsConfigure.h"
#include "TOptions.h"
#include "TPowerMeter.h"
#include "TRecentList.h"
#include "TWaveObjectManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace velmor {

namespace {

const char* const kSeparatedMenus[] = {"MenuMedia",    "MenuView",    "MenuCueList",  "MenuPlugIn",
                                       "MenuFileList", "MenuProject", "MenuFavorite", "MenuOptions"};

// The name's bytes come from the encoded path: toLocalFile reads them as UTF-8 and replaces what is not. A name on
// another host keeps toLocalFile's "//host/path".
QString localFileName(const QUrl& url) {
    if (!url.host().isEmpty()) return url.toLocalFile();
    return fileNameText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

// Only local files: a drop of anything else names nothing the program may open.
QStringList droppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(localFileName(url));
    return files;
}

} // namespace

bool TFormMain::FormCreate(const std::string& plugInFolder, PlugInLoadProgress* progress) {
    // A forwarding start has handed its files on and ended in main() before any window; the data module and the
    // layout are made with the window; the socket's lines come to DDESCqzcoExecuteMacro through main().
    RecentFileList->Load();
    setAcceptDrops(true);
    const bool started = Initialize(plugInFolder, progress);
    if (ClipboardArray) {
        if (const auto* thumb = findChild<QWidget*>("PaintBoxClipShape1"))
            ClipboardArray->SetThumbnailSize(thumb->height(), thumb->width());
        ClipboardArray->SetDevice(options_.DeviceNumber);
        ClipboardArray->SetCurrentIndex(1);
    }
    // The Tools menu is built by Initialize.
    PgCtrlEffectButtons->setCurrentIndex(0);
    if (PowerMeterPlay) {
        PowerMeterPlay->SetMaxValue(0x8000);
        PowerMeterPlay->BindOptions(options_.LevelMeterRange, options_.LevelMeterKeepPeak,
                                    options_.LevelMeterKeepValley, options_.LevelMeterDSValue,
                                    options_.LevelMeterMethod);
    }
    manager_->SetRedrawWave(true);
    Repaint(rpAll);
    // The splitter has not been laid out yet, so its sizes are not the design's.
    SidePaneRestoreWidth = kSidePaneDesignWidth;
    SetSidePaneWidth(options_.PageControlMultiFunctionWidth);
    RefreshAll();
    for (const char* name : kSeparatedMenus)
        if (QMenu* m = menu(name)) m->addSeparator();
    queueTimer_ = new QTimer(this);
    queueTimer_->setInterval(20);
    connect(queueTimer_, &QTimer::timeout, this, &TFormMain::drainFileQueue);
    MainCreated = FirstShowPending = FirstActivation = true;
    return started;
}

void TFormMain::FormShow(const QStringList& files, const std::function<void()>& closeSplash) {
    if (!MainCreated || !FirstShowPending) return;
    FirstShowPending = false;
    ScheduleFileArgument.clear();
    if (!files.isEmpty() && !sessionEnding_) {
        if (closeSplash) closeSplash();
        ++macroDepth_;
        // A session ending meanwhile (a signal during an open) opens nothing more.
        for (const QString& file : files)
            if (!sessionEnding_) OpenByExtension(resolvedFileArgument(file));
        --macroDepth_;
        RefreshAll();
    }
    QueueDdeFiles = false;
    drainFileQueue();
}

void TFormMain::FormActivate() {
    if (!FirstActivation) return;
    FirstActivation = false;
    showMaximized();
    const QString schedule = ScheduleFileArgument;
    ScheduleFileArgument.clear();
    if (schedule.isEmpty() || !Hooks.RunSchedule) return;
    try {
        Hooks.RunSchedule(schedule);
    } catch (...) {
        // A schedule that cannot be started is forgotten; the run goes on.
    }
}

bool TFormMain::DDESCqzcoExecuteMacro(const QString& line) {
    const std::optional<MacroCall> call = parseMacro(line);
    if (!call || call->argument.isEmpty()) return false;
    const MacroRow* row = findMacro(call->name);
    if (!row || QLatin1String(row->Command) != QLatin1String("MItemFileOpen")) return false;
    if (fileQueue_.size() >= kMaxQueuedFiles || destroyed_ || sessionEnding_) return false;
    enqueueFiles({call->argument});
    return true;
}

void TFormMain::OpenByExtension(const QString& file) {
    const QString kind = file.right(4).toUpper();
    if (kind == QLatin1String(".VWK")) {
        if (Hooks.LoadWorkspace && Hooks.LoadWorkspace(file))
            if (auto* page = PageControlMultiFunction->findChild<QWidget*>("TabSheetProject"))
                PageControlMultiFunction->setCurrentWidget(page);
    } else if (kind == QLatin1String(".VMK")) {
        const QString audio = file.chopped(4);
        if (platform::fileStatus(fileNameBytes(audio)).kind == platform::FileKind::Regular && openAudio(audio)) {
            AfterOpen(audio);
            if (auto* page = PageControlMultiFunction->findChild<QWidget*>("TabSheetCueList"))
                PageControlMultiFunction->setCurrentWidget(page);
        }
    } else if (kind == QLatin1String(".VRS")) {
        if (FirstActivation) {
            ScheduleFileArgument = file;
        } else if (Hooks.RunSchedule) {
            try {
                Hooks.RunSchedule(file);
            } catch (...) {}
        }
    } else if (openAudio(file)) {
        AfterOpen(file);
    }
}

void TFormMain::AfterOpen(const QString& file) {
    const QString ext = extractFileExt(file).toUpper();
    const bool raw = ext == QLatin1String(".RAW") || ext == QLatin1String(".") ||
                     !containsNonEmpty(manager_->OpenFilter().toUpper(), ext);
    if (raw) {
        if (Hooks.ShowRawFormat)
            Hooks.ShowRawFormat(file);
        else
            ExecuteFileInfo(SampleInfoPage::Format);
    }
    if (Hooks.OfferCueList) Hooks.OfferCueList(file);
    if (RecentFileList) RecentFileList->Add(file);
    if (options_.RememberLastPath) options_.LastOpenPath = QFileInfo(file).absolutePath();
}

// File > Information, and the format page after a raw open: one dialog for the run, one undo step "文件信息".
bool TFormMain::ExecuteFileInfo(SampleInfoPage page) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return false;
    stopPlayback();
    TWaveFormatRecord old{}, format{};
    active.GetFormat(old);
    format = old;
    InfoListRefs lists{};
    active.GetInfoLists(lists);
    std::string name, description;
    active.GetFileName(name);
    active.GetDescription(description);
    if (!DlgSampleInfo) DlgSampleInfo = new TDlgSampleInfo(prompts_, this);
    if (DlgSampleInfo->Execute(QString::fromStdString(name), active.GetDataLength(),
                               QString::fromStdString(description), manager_->FViewFormat, options_.DefaultRIFFInfo,
                               options_.UseDefaultRIFFInfo, lists, format, page) != 0)
        return false;
    const int n = manager_->GetActiveWave();
    if (manager_->FEnableUndo && manager_->UndoRedoManager()) {
        TUndoRedoManager& undo = *manager_->UndoRedoManager();
        if (!undo.BeginUndoEntry(n, umFormat, "文件信息", &old, kUndoFormatSize, kUndoFormatSize) ||
            !undo.BeginRedoEntry(n, umFormat, &format, kUndoFormatSize, kUndoFormatSize))
            undo.CancelEntry(n);
    }
    manager_->ChangeView([&](WaveObjectView& v) {
        const bool listed = v.SetInfoLists(lists), formatted = v.SetFormat(format);
        return v.SetSaved(false) && listed && formatted;
    });
    manager_->SetRedrawWave(true);
    Repaint(rpAll);
    RefreshAll();
    return true;
}

bool TFormMain::BusyForOutsideRequests() const {
    return busy_ > 0 || macroDepth_ > 0 || destroyed_ || sessionEnding_ || QApplication::activeModalWidget() ||
           !CentralArea->isEnabled();
}

void TFormMain::enqueueFiles(const QStringList& files) {
    fileQueue_.append(files);
    if (!QueueDdeFiles && queueTimer_) queueTimer_->start();
}

void TFormMain::drainFileQueue() {
    if (QueueDdeFiles) return;
    if (fileQueue_.isEmpty()) {
        if (queueTimer_) queueTimer_->stop();
        return;
    }
    if (BusyForOutsideRequests()) {
        if (queueTimer_) queueTimer_->start();
        return;
    }
    ++macroDepth_;
    while (!fileQueue_.isEmpty() && !destroyed_ && !sessionEnding_) {
        const QString file = fileQueue_.takeFirst();
        stopPlayback();
        OpenByExtension(file);
        // A dialog left open by the open (none should be) makes the rest wait for it.
        if (QApplication::activeModalWidget() || !CentralArea->isEnabled()) break;
    }
    --macroDepth_;
    if (fileQueue_.isEmpty() && queueTimer_) queueTimer_->stop();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    RefreshAll();
}

bool TFormMain::openAudio(const QString& file) { return manager_->OpenFile(fileNameBytes(file), QString()); }

bool TFormMain::FormClose() {
    if (destroyed_ || sessionEnding_) return true;
    if (manager_->ActiveView().IsPlaying()) return false;
    if (manager_->GetActiveWave() && !manager_->CloseAllFiles(Hooks.AskSaveCueList)) {
        RefreshAll();
        return false;
    }
    if (Hooks.QueryCloseWorkspace && !Hooks.QueryCloseWorkspace()) return false;
    setAcceptDrops(false);
    if (manager_->FNoMoreUndoRedoDataSizeWarn) {
        options_.NoMoreUndoRedoDataSizeWarn = true;
        options_.NoMoreUndoRedoDataSizeWarnAction = manager_->FNoMoreUndoRedoDataSizeWarnAction;
    }
    QString error;
    if (!options_.Save(&error))
        prompts_.message(QString::fromUtf8(kErrorCaption), QStringLiteral("设置无法保存：") + error, PromptIcon::Error);
    RemoveToolItems(menu(QStringLiteral("MenuTools")), modules_->dualList(QStringLiteral("Tools")));
    return true;
}

void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (queueTimer_) queueTimer_->stop();
    if (options_.KeepRecentFiles && RecentFileList) RecentFileList->Save();
    if (Hooks.FreeFavoritesAndWorkspace) Hooks.FreeFavoritesAndWorkspace();
    Shutdown();
    if (ClipboardArray)
        for (int32_t i = 1; i <= ClipboardArray->GetCount(); ++i) ClipboardArray->Clip(i).Clear();
}

void TFormMain::EndSession() {
    if (sessionEnding_) return;
    sessionEnding_ = true;
    QCoreApplication::exit(0);
}

void TFormMain::DeleteSessionFiles() {
    manager_->DeleteTempFiles();
    if (ClipboardArray)
        for (int32_t i = 1; i <= ClipboardArray->GetCount(); ++i) ClipboardArray->Clip(i).Clear();
}

void TFormMain::closeEvent(QCloseEvent* e) {
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* e) {
    if (!droppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* e) {
    const QStringList files = droppedFiles(e->mimeData());
    if (files.isEmpty()) return;
    e->acceptProposedAction();
    stopPlayback();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    enqueueFiles(files);
    drainFileQueue();
}

} // namespace velmor
