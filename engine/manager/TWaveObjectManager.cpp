#include "TWaveObjectManager.h"

#include "EditClip.h"
#include "File.h"
#include "FileOps.h"
#include "FileStatus.h"
#include "HostServices.h"
#include "MakeFileNameExt.h"
#include "PlugInFilter.h"
#include "ProgramPaths.h"
#include "ProgressWindow.h"
#include "Prompts.h"
#include "TClipboardArrayManager.h"
#include "TWaveEditor.h"
#include "TWavePreview.h"
#include "TempFileNameGen.h"
#include "UiTurns.h"
#include "WaveManagerWindow.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmor {

namespace {

const QString kDesignedSaveFilter = QStringLiteral("任何文件 (*.*)|*.*");
// A new document, and one whose format no plug-in saves, is offered as WAV first.
const QString kNewFileExtension = QStringLiteral(".wav");
// Longer names cannot be a path of this system.
constexpr size_t kMaxFileNameBytes = 4096;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The text of an open result code (open table), empty for codes without one.
QString openResultText(int32_t code) {
    switch (code) {
    case prOpenFailed:
        return QStringLiteral("打开文件失败!");
    case prFileNotFound:
        return QStringLiteral("找不到文件!");
    case prCheckFileAttributes:
        return QStringLiteral("无法打开文件，请检查文件属性!");
    case prCannotOpenFile:
        return QStringLiteral("无法打开文件!");
    case prHeaderReadError:
        return QStringLiteral("读文件头出错!");
    case prInvalidFile:
        return QStringLiteral("不是一个有效的文件!");
    case prOutOfMemory:
        return QStringLiteral("内存不足！无法打开文件！");
    default:
        return {};
    }
}

QString saveResultText(int32_t code) {
    switch (code) {
    case prSaveFailed:
        return QStringLiteral("保存文件失败!");
    case prCannotCreateFile:
        return QStringLiteral("无法创建文件!");
    case prHeaderWriteError:
        return QStringLiteral("无法写文件头!");
    case prChunkWriteError:
        return QStringLiteral("无法写数据段!");
    case prDataWriteError:
        return QStringLiteral("无法写数据!");
    default:
        return {};
    }
}

bool pathExists(const std::string& path) { return platform::linkStatus(path).exists(); }

// Where headerless PCM goes when FileName was meant for a format: beside it, with ".raw" appended.
std::string rawSaveName(const std::string& fileName) {
    const QString ext = FileExtension(QString::fromStdString(fileName));
    return ext.compare(QStringLiteral(".raw"), Qt::CaseInsensitive) == 0 ? fileName : fileName + ".raw";
}

// The hourglass for the length of one operation, also when it leaves by an exception.
class BusyCursor {
public:
    explicit BusyCursor(WaveManagerWindow* window) : window_(window) {
        if (window_) window_->SetBusyCursor(true);
    }
    ~BusyCursor() {
        if (window_) window_->SetBusyCursor(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    WaveManagerWindow* window_;
};

// No main-window input while a plug-in call runs.
class InputBlock {
public:
    explicit InputBlock(WaveManagerWindow* window) : window_(window) {
        if (window_) window_->SetInputEnabled(false);
    }
    ~InputBlock() {
        if (window_) window_->SetInputEnabled(true);
    }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

private:
    WaveManagerWindow* window_;
};

// The data file handed to the opening plug-in; removed again unless the document keeps its data in it.
class ReservedDataFile {
public:
    explicit ReservedDataFile(const std::string& folder) { MakeTempFileName(folder, "QZ_", "TMP", 5, name_); }
    ~ReservedDataFile() {
        if (!kept_ && !name_.empty()) platform::RemoveFile(name_);
    }
    ReservedDataFile(const ReservedDataFile&) = delete;
    ReservedDataFile& operator=(const ReservedDataFile&) = delete;
    const std::string& name() const { return name_; }
    void keep() { kept_ = true; }

private:
    std::string name_;
    bool kept_ = false;
};

} // namespace

TWaveObjectManager::TWaveObjectManager(Prompts& prompts, WaveManagerWindow* window)
    : FPrompts(prompts), FWindow(window), FPreview(std::make_unique<TWavePreview>(prompts)) {}

TWaveObjectManager::~TWaveObjectManager() { Finalize(); }

void TWaveObjectManager::Error(const QString& Text, const QString& Caption) {
    FPrompts.message(Caption, Text, PromptIcon::Error);
}

void TWaveObjectManager::Repaint(uint32_t parts) {
    if (FWindow && parts) FWindow->Repaint(parts);
}

void TWaveObjectManager::ApplyViewChange(const ViewChange& change) {
    if (change.RedrawWave) FRedrawWave = true;
    Repaint(change.Repaint);
}

// ---- set-up and tear-down

bool TWaveObjectManager::Initialize(const std::string& PlugInFolder, PlugInUI* UI, PlugInLoadProgress* Progress) {
    if (FHostExeName.empty()) FHostExeName = ProgramPaths::runningProgramFile();
    FPlugInManager = std::make_unique<TPlugInManager>(FPrompts);
    FPlugInManager->SetSignature(plugInSignature());
    InstallHooks();

    FAboutData = THostProcAboutData{};
    FAboutData.HostExeName = FHostExeName;
    THostPluginInterfaceRecord about{};
    about.Version = kInterfaceVersion;
    about.ProgressCallback = &DispatchProgressCommand;
    about.HostCallback = &DispatchHostService;
    about.Context = this;
    about.Operation = poProcess;
    about.DataKind = pkAboutData;
    about.Data = &FAboutData;
    about.DataSize = kAboutDataSize;
    about.ParentWindow = FWindow ? FWindow->ParentWindow() : nullptr;
    FPlugInManager->SetAboutData(about);

    FPlugInManager->LoadPlugIns(PlugInFolder, Progress);
    BuildFilters(UI);
    int count = 0;
    FPlugInManager->GetCount(count);
    if (count == 0)
        FPrompts.message(kWarningCaption, QStringLiteral("找不到任何插件！可能没有正确安装本软件！"),
                         PromptIcon::Warning);

    FUntitledNumber = 1;
    FActiveWave = 0;
    for (auto& wave : FWaves) wave.reset();
    FPreview->Free();
    UndoWarningSettings warning;
    warning.URDataSizeWarning = FURDataSizeWarning;
    warning.NoMoreUndoRedoDataSizeWarn = FNoMoreUndoRedoDataSizeWarn;
    warning.NoMoreUndoRedoDataSizeWarnAction = FNoMoreUndoRedoDataSizeWarnAction;
    FUndoRedoManager = std::make_unique<TUndoRedoManager>(FPrompts, warning);
    FCueListManager = std::make_unique<TCueListManager>(FPrompts);
    FCueListManager->SetCurrentWave(0);
    return true;
}

void TWaveObjectManager::BuildFilters(PlugInUI* UI) {
    QString open;
    QString save;
    int count = 0;
    FPlugInManager->GetCount(count);
    for (int slot = 1; slot <= count; ++slot) FPlugInManager->BuildPlugInUI(slot, UI, &open, &save);
    // "All supported files" gathers every mask of the plug-in filters, except catch-alls.
    const QStringList fields = open.split(QLatin1Char('|'));
    QString masks;
    for (qsizetype i = 1; i < fields.size() && !fields[i].isEmpty(); i += 2)
        if (!fields[i].contains(QStringLiteral("*.*"))) masks += fields[i] + QLatin1Char(';');
    FOpenFilter = QStringLiteral("所有支持的文件|") + masks + QLatin1Char('|');
    if (!open.isEmpty()) FOpenFilter += open + QLatin1Char('|');
    FOpenFilter += QStringLiteral("任何文件(*.*)|*.*");
    FSaveFilter = save.isEmpty() ? kDesignedSaveFilter : save + QLatin1Char('|') + kDesignedSaveFilter;
}

void TWaveObjectManager::Finalize() {
    FPreview->Free();
    if (FPlugInManager) FPlugInManager->UnloadPlugIns();
    FPlugInManager.reset();
    for (int n = 1; n <= kMaxWaves; ++n) {
        if (!FWaves[n - 1]) continue;
        // Each step goes on after a failure in another.
        try {
            FWaves[n - 1]->FreeData();
        } catch (...) {}
        FWaves[n - 1].reset();
        if (FUndoRedoManager) FUndoRedoManager->CloseItem(n);
        if (FWindow) FWindow->RemoveWaveTab(n);
    }
    FActiveWave = 0;
}

// ---- plug-in hooks (processing calls)

void TWaveObjectManager::InstallHooks() {
    FPlugInManager->SetBeforeProcess(
        [this](int32_t& Cancel, const TPluginInfoRecord& Info) { BeforePlugInProcess(Cancel, Info); });
    FPlugInManager->SetAfterProcess(
        [this](int32_t Result, THostPluginInterfaceRecord* Rec, int32_t) { AfterPlugInProcess(Result, Rec); });
}

void TWaveObjectManager::FillInterfaceRecord(int32_t Operation) {
    FInterfaceRec = THostPluginInterfaceRecord{};
    FInterfaceRec.Version = kInterfaceVersion;
    FInterfaceRec.ProgressCallback = &DispatchProgressCommand;
    FInterfaceRec.HostCallback = &DispatchHostService;
    FInterfaceRec.Context = this;
    FInterfaceRec.Operation = Operation;
    FInterfaceRec.Result = 0;
    FInterfaceRec.DataKind = pkWaveObject;
    FInterfaceRec.Data = &FWaveInfo;
    FInterfaceRec.DataSize = kWaveObjectDataSize;
    FInterfaceRec.HostExeName = FHostExeName;
    FInterfaceRec.ParentWindow = FWindow ? FWindow->ParentWindow() : nullptr;
}

void TWaveObjectManager::BeforePlugInProcess(int32_t& Cancel, const TPluginInfoRecord& Info) {
    TWaveObject* wave = ActiveWave();
    // The plug-in may change the data: the play thread must have let go of it first.
    if (wave) wave->StopAndWait();
    Cancel = 0;
    FRunWave = 0;
    FRunStepBegun = false;
    if (!(Info.Flags & pfProcess)) return;
    FWaveInfo = TWaveObjectInfoAndData{};
    if (!wave || !wave->Describe(FWaveInfo)) {
        Cancel = 1;
        return;
    }
    // The setting every open hands out too: a document made here never had one, and 0 would send all to disk.
    FWaveInfo.MemoryThreshold = uint32_t(TWaveObject::thresholdBytes(FThresholdOfMemoryOrDisk));
    FRunWave = FActiveWave;
    // The plug-in pumps messages; no command may reach its document until it returns.
    if (FWindow) FWindow->SetInputEnabled(false);
    FillInterfaceRecord(poProcess);
    FPlugInManager->SetProcessData(&FInterfaceRec, kInterfaceRecordSize);
}

void TWaveObjectManager::UndoStepBegun(int WaveIndex) {
    if (WaveIndex == FRunWave) FRunStepBegun = true;
}

// The document of the run is the one described before it, whatever the plug-in wrote into the description.
void TWaveObjectManager::AfterPlugInProcess(int32_t, THostPluginInterfaceRecord* Rec) {
    if (FRunWave && FWindow) FWindow->SetInputEnabled(true);
    if (Rec) FLastProcessResult = Rec->Result;
    if (Rec && Rec->DataKind == pkWaveObject) {
        // Whatever the result, the plug-in may have written into the data (an aborted run is undone in place).
        if (TWaveObject* wave = Wave(FRunWave)) ++wave->FDataVersion;
        if (Rec->Result == prOK) {
            if (TWaveObject* wave = Wave(FRunWave)) {
                wave->FSaved = false;
                NormalizeRanges(*wave);
                UpdateViewData(*wave);
            }
            FPlugInManager->GetLastFilterInfo(FLastFilterInfo);
        } else if (Rec->Result == prFailed) {
            // A plug-in that failed while recording its undo side left a step nobody can replay.
            DropUnfinishedStep(FRunWave);
            Error(QStringLiteral("插件调用失败!"));
        } else if (Rec->Result == prAborted) {
            UndoAbortedRun(FRunWave);
        }
    }
    FRunWave = 0;
    FRunStepBegun = false;
    FRedrawWave = true;
    Repaint(rpAll);
    if (FOnChange) FOnChange(*this);
}

// Takes back what a stopped plug-in changed: the step it began is replayed and forgotten. A run that began no step
// changed nothing undoable, and the step before it is the user's own, so it stays.
void TWaveObjectManager::UndoAbortedRun(int WaveIndex) {
    TWaveObject* wave = Wave(WaveIndex);
    TUndoItem* item = FUndoRedoManager->Item(WaveIndex);
    if (!wave || !item || !FRunStepBegun || !item->CanUndo()) return;
    // Stopped while still writing the undo side, so before any change.
    if (DropUnfinishedStep(WaveIndex)) return;
    const int previous = FActiveWave;
    FActiveWave = WaveIndex;
    FCueListManager->SetCurrentWave(WaveIndex);
    TWaveEditor editor(*wave, *FUndoRedoManager, FPrompts, nullptr, FEnableUndo);
    if (editor.Undo()) FUndoRedoManager->DiscardRedo(WaveIndex);
    ApplyViewChange(editor.Change());
    FActiveWave = previous;
    FCueListManager->SetCurrentWave(previous);
}

// Forgets the step the run began when its undo side was never completed; true when it did.
bool TWaveObjectManager::DropUnfinishedStep(int WaveIndex) {
    TUndoItem* item = FUndoRedoManager->Item(WaveIndex);
    if (!item || !FRunStepBegun || !item->CanUndo()) return false;
    UndoStepRecord step;
    if (item->ReadStep(item->Position() - 1, step) && step.Undo.complete()) return false;
    FUndoRedoManager->CancelEntry(WaveIndex);
    return true;
}

// ---- editing and history of the active document

// A long edit lets the window repaint and its timers run now and then; what the user types or clicks meanwhile, and
// outside requests, wait until the edit is done.
namespace {
void EditTurn() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

// An edit still running some time after its first turn shows the progress window, as an open or a save does, with
// the main window's input taken away: from then on its turns are the window's polls, so that its buttons answer and
// clicks on the main window are refused rather than kept for the end. Pause holds the edit between two pieces;
// cancel cannot take back data half moved, so the edit runs on, and once the window has been closed the turns leave
// user input queued again.
class EditProgress {
public:
    EditProgress(WaveManagerWindow* window, QString caption, int32_t delayMs)
        : window_(window), caption_(std::move(caption)), delay_(delayMs) {}
    ~EditProgress() {
        if (!shown_) return;
        if (ProgressWindow* progress = CurrentProgressWindow()) progress->HideProgress();
        if (window_) window_->SetInputEnabled(true);
    }
    EditProgress(const EditProgress&) = delete;
    EditProgress& operator=(const EditProgress&) = delete;

    void turn() {
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            start_ = now;
        }
        ProgressWindow* progress = CurrentProgressWindow();
        if (!progress || closed_) return EditTurn();
        if (!shown_) {
            if (now - start_ < delay_) return EditTurn();
            shown_ = true;
            if (window_) window_->SetInputEnabled(false);
            progress->ShowProgress(0, 0, caption_); // a length the edit cannot tell: the pulse
        }
        int32_t state = progress->GetState();
        while (state == psPaused) state = progress->GetState();
        closed_ = state == psCancelled;
    }

private:
    WaveManagerWindow* window_;
    QString caption_;
    std::chrono::milliseconds delay_;
    bool started_ = false, shown_ = false, closed_ = false;
    std::chrono::steady_clock::time_point start_;
};
} // namespace

template <typename Command> bool TWaveObjectManager::Edit(const QString& caption, Command&& command, bool writes) {
    TWaveObject* wave = ActiveWave();
    if (!wave) return false;
    std::unique_ptr<EditClip> clip;
    if (CurrentClipboard) clip = std::make_unique<EditClipOf<TInternalClipboard>>(*CurrentClipboard);
    TWaveEditor editor(*wave, *FUndoRedoManager, FPrompts, clip.get(), FEnableUndo);
    EditProgress progress(FWindow, caption, FEditProgressDelayMs);
    const UiTurns turns([&progress] { progress.turn(); });
    const bool done = command(editor);
    // Every command but Copy may have written into the data in place, even one that failed half way.
    if (writes) ++wave->FDataVersion;
    ApplyViewChange(editor.Change());
    return done;
}

bool TWaveObjectManager::Copy() {
    return Edit(
        QStringLiteral("正在复制"), [](TWaveEditor& e) { return e.Copy(); }, false);
}

bool TWaveObjectManager::Cut() {
    return Edit(QStringLiteral("正在剪切"), [](TWaveEditor& e) { return e.Cut(); });
}

bool TWaveObjectManager::Paste() {
    return Edit(QStringLiteral("正在粘贴"), [](TWaveEditor& e) { return e.Paste(); });
}

bool TWaveObjectManager::PasteMix() {
    return Edit(QStringLiteral("正在混合粘贴"), [](TWaveEditor& e) { return e.PasteMix(); });
}

bool TWaveObjectManager::Delete() {
    return Edit(QStringLiteral("正在删除"), [](TWaveEditor& e) { return e.Delete(); });
}

bool TWaveObjectManager::TrimLeft() {
    return Edit(QStringLiteral("正在删除"), [](TWaveEditor& e) { return e.TrimLeft(); });
}

bool TWaveObjectManager::TrimRight() {
    return Edit(QStringLiteral("正在删除"), [](TWaveEditor& e) { return e.TrimRight(); });
}

bool TWaveObjectManager::Undo() {
    return Edit(QStringLiteral("正在撤销"), [](TWaveEditor& e) { return e.Undo(); });
}

bool TWaveObjectManager::Redo() {
    return Edit(QStringLiteral("正在恢复撤销"), [](TWaveEditor& e) { return e.Redo(); });
}

bool TWaveObjectManager::CanUndo() const { return !NoActiveWave() && FUndoRedoManager->CanUndo(FActiveWave); }

bool TWaveObjectManager::CanRedo() const { return !NoActiveWave() && FUndoRedoManager->CanRedo(FActiveWave); }

bool TWaveObjectManager::GetUndoCaption(QString& Caption) const {
    Caption.clear();
    int32_t mode = 0;
    std::string text;
    if (!CanUndo() || !FUndoRedoManager->GetUndoCaption(FActiveWave, mode, text)) return false;
    Caption = QString::fromStdString(text);
    return true;
}

bool TWaveObjectManager::GetRedoCaption(QString& Caption) const {
    Caption.clear();
    int32_t mode = 0;
    std::string text;
    if (!CanRedo() || !FUndoRedoManager->GetRedoCaption(FActiveWave, mode, text)) return false;
    Caption = QString::fromStdString(text);
    return true;
}

bool TWaveObjectManager::PurgeUndoRedo() { return !NoActiveWave() && FUndoRedoManager->Purge(FActiveWave); }

// The selection goes through a clip of its own, set up like the clipboard's, into a new document.
bool TWaveObjectManager::CopyToNew() {
    auto makeClip = [this]() -> std::unique_ptr<EditClip> {
        auto clip = std::make_unique<TInternalClipboard>(FPrompts);
        if (CurrentClipboard) {
            clip->SetTempDir(CurrentClipboard->TempDir);
            clip->SetThreshold(CurrentClipboard->ThresholdKB);
            clip->SetDivideMix(CurrentClipboard->DivideMix);
        } else {
            clip->SetTempDir(FTempDir);
            clip->SetThreshold(FThresholdOfMemoryOrDisk);
        }
        return std::make_unique<EditClipOf<TInternalClipboard>>(std::move(clip));
    };
    auto newDocument = [this]() -> TWaveObject* { return NewDefaultFile() ? ActiveWave() : nullptr; };
    return Edit(QStringLiteral("正在复制"), [&](TWaveEditor& e) { return e.CopyToNew(makeClip, newDocument); });
}

// ---- documents, tabs, activation

TWaveObject* TWaveObjectManager::Wave(int WaveIndex) const {
    return WaveIndex >= 1 && WaveIndex <= kMaxWaves ? FWaves[WaveIndex - 1].get() : nullptr;
}

bool TWaveObjectManager::WaveExists(int WaveIndex) const { return Wave(WaveIndex) != nullptr; }

int TWaveObjectManager::FindFreeSlot() const {
    for (int n = 1; n <= kMaxWaves; ++n)
        if (!FWaves[n - 1]) return n;
    return 0;
}

TWaveObject* TWaveObjectManager::CreateWave(int WaveIndex) {
    auto& slot = FWaves[WaveIndex - 1];
    slot = std::make_unique<TWaveObject>(FPrompts);
    slot->Reset(WaveIndex);
    FUndoRedoManager->OpenItem(WaveIndex, FTempDir);
    return slot.get();
}

// Forgets a document that never got a tab: its data, its undo files and its cue list.
void TWaveObjectManager::DiscardWave(int WaveIndex) {
    if (TWaveObject* wave = Wave(WaveIndex)) {
        wave->FreeData();
        FWaves[WaveIndex - 1].reset();
    }
    FUndoRedoManager->CloseItem(WaveIndex);
    FCueListManager->CloseWave(WaveIndex);
}

QString TWaveObjectManager::TabCaption(const TWaveObject& wave) const {
    const QString name = qs(wave.FFileName);
    if (FDisplayPath) return name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

void TWaveObjectManager::AddWaveTab(int WaveIndex) {
    const TWaveObject* wave = Wave(WaveIndex);
    if (!wave) return;
    if (FWindow) FWindow->AddWaveTab(WaveIndex, TabCaption(*wave));
    ActivateWave(WaveIndex);
}

void TWaveObjectManager::ActivateWave(int WaveIndex) {
    const TWaveObject* active = ActiveWave();
    if (active && active->FPlaying) return;
    if (!WaveExists(WaveIndex)) return;
    MakeActive(WaveIndex);
}

void TWaveObjectManager::MakeActive(int WaveIndex) {
    if (FWindow) FWindow->ActivateWaveTab(WaveIndex, FActiveWave);
    FActiveWave = WaveIndex;
    FCueListManager->SetCurrentWave(WaveIndex);
    FRedrawWave = true;
    Repaint(rpAll);
}

void TWaveObjectManager::ActivateLowest() {
    FActiveWave = 0;
    for (int n = 1; n <= kMaxWaves; ++n) {
        if (FWaves[n - 1]) {
            MakeActive(n);
            return;
        }
    }
    FCueListManager->SetCurrentWave(0);
    FRedrawWave = true;
    Repaint(rpAll);
}

// ---- new

bool TWaveObjectManager::NewDefaultFile() { return NewFile(FNewFileFormat); }

bool TWaveObjectManager::NewFile(const TWaveFormatRecord& Format) {
    const TWaveObject* active = ActiveWave();
    if (active && active->FPlaying) return false;
    // A broken format would divide by a block align of 0 in every later operation.
    if (!IsValidWaveFormat(Format)) return false;
    const int n = FindFreeSlot();
    if (n == 0) return false;
    TWaveObject* wave = CreateWave(n);
    wave->FFileName = (kUntitled + QString::number(FUntitledNumber)).toStdString();
    wave->FFormat = Format;
    wave->FView.VerticalRange = std::ldexp(1.0, int(Format.BitsPerSample) - 1) - 1;
    AddWaveTab(n);
    ++FUntitledNumber;
    return true;
}

bool TWaveObjectManager::NewFromRecording(const std::string& DataFileName, const TWaveFormatRecord& Format) {
    if (!NewDefaultFile()) return false;
    TWaveObject* wave = ActiveWave();
    const int n = FActiveWave;
    wave->FDataFileName = DataFileName;
    wave->FFormat = Format;
    if (!wave->LoadFromTempFile(FThresholdOfMemoryOrDisk)) {
        // The recording stays on disk: the document that could not take it goes again.
        wave->FDataFileName.clear();
        wave->FInMemory = true;
        RemoveWave(n);
        ActivateLowest();
        return false;
    }
    wave->FSaved = false;
    FCueListManager->MoveRecordListToCurrent();
    Repaint(rpAll);
    return true;
}

// ---- open

int TWaveObjectManager::FindOpenDocument(const std::string& FileName) const {
    for (int n = 1; n <= kMaxWaves; ++n) {
        const TWaveObject* wave = FWaves[n - 1].get();
        if (wave && !wave->FUntitled && platform::sameFile(wave->FFileName, FileName)) return n;
    }
    return 0;
}

bool TWaveObjectManager::OpenFile(const std::string& FileName, const QString&) {
    try {
        return OpenFileSteps(FileName);
    } catch (...) { return false; }
}

bool TWaveObjectManager::OpenFileSteps(const std::string& FileName) {
    if (FileName.empty() || FileName.size() > kMaxFileNameBytes || FileName.find('\0') != std::string::npos) {
        Error(QStringLiteral("无效的文件名"));
        return false;
    }
    const platform::FileKind kind = platform::fileStatus(FileName).kind;
    if (kind == platform::FileKind::Missing) {
        // Something that is there but cannot be reached: a link to nothing, a loop of links, a folder on the way
        // that may not be entered.
        const int error = platform::readError(FileName);
        if (error != 0 && ((error != ENOENT && error != ENOTDIR) || pathExists(FileName))) {
            CannotRead(FileName, error);
            return false;
        }
    }
    // Folders and devices are no files to open (a pipe would block the raw read).
    if (kind != platform::FileKind::Regular) {
        Error(QStringLiteral("文件不存在"));
        return false;
    }
    if (const int open = FindOpenDocument(FileName)) {
        ActivateWave(open);
        return false;
    }
    // Neither a plug-in nor the raw open can do anything with a file that may not be read.
    if (const int error = platform::readError(FileName)) {
        CannotRead(FileName, error);
        return false;
    }
    BusyCursor busy(FWindow);
    const int n = FindFreeSlot();
    if (n == 0) {
        Error(QStringLiteral("已经达到最大打开文件数上限，无法再打开文件！"));
        return false;
    }
    TWaveObject* wave = CreateWave(n);
    bool opened = false;
    try {
        opened = OpenIntoWave(*wave, FileName);
    } catch (...) { opened = false; }
    if (!opened) {
        DiscardWave(n);
        return false;
    }
    wave->FUntitled = false;
    wave->FSaved = true;
    AddWaveTab(n);
    return true;
}

void TWaveObjectManager::CannotRead(const std::string& FileName, int Error) {
    QString reason;
    switch (Error) {
    case EACCES:
    case EPERM:
        reason = QStringLiteral("没有读取权限");
        break;
    case ELOOP:
        reason = QStringLiteral("符号链接太多或成环");
        break;
    case ENOENT:
        reason = QStringLiteral("链接指向的文件不存在");
        break;
    case EIO:
        reason = QStringLiteral("设备读写错误");
        break;
    default:
        reason = QString::fromLocal8Bit(std::strerror(Error));
        break;
    }
    this->Error(QStringLiteral("无法读取文件：") + qs(FileName) + QStringLiteral("\n原因：") + reason);
}

bool TWaveObjectManager::OpenIntoWave(TWaveObject& wave, const std::string& FileName) {
    wave.FFormat = FRawFormat;
    ReservedDataFile reserved(FTempDir);
    wave.FDataFileName = reserved.name();
    int32_t code = 0;
    if (OpenThroughPlugIn(wave, FileName, code)) {
        if (!wave.FInMemory) reserved.keep();
        return true;
    }
    // Nothing the plug-in began stays with the document.
    wave.FDataFileName.clear();
    wave.CreateInfoLists();
    wave.FDescription.clear();
    return OfferRawOpen(wave, FileName, code);
}

bool TWaveObjectManager::OpenThroughPlugIn(TWaveObject& wave, const std::string& FileName, int32_t& Code) {
    // Nothing of an earlier call may reach the new document.
    FWaveInfo = TWaveObjectInfoAndData{};
    FWaveInfo.WaveIndex = wave.FWaveIndex;
    FWaveInfo.FileInfoLists = wave.InfoLists();
    FWaveInfo.InMemory = 1;
    FWaveInfo.FileName = FileName;
    FWaveInfo.DataFileName = wave.FDataFileName;
    FWaveInfo.MemoryThreshold = uint32_t(TWaveObject::thresholdBytes(FThresholdOfMemoryOrDisk));
    FillInterfaceRecord(poOpen);
    bool ok = false;
    {
        InputBlock block(FWindow);
        try {
            ok = FPlugInManager->OpenFile(qs(FileName), FInterfaceRec);
        } catch (...) { ok = false; }
    }
    Code = FInterfaceRec.Result;
    if (!ok || Code != prOK) return false;
    if (!AdoptDescription(wave)) {
        Code = prInvalidFile;
        return false;
    }
    wave.FFileName = FileName;
    return true;
}

// Takes the data the plug-in described, when the document can live with it.
bool TWaveObjectManager::AdoptDescription(TWaveObject& wave) {
    TWaveObjectInfoAndData& d = FWaveInfo;
    const bool inMemory = d.InMemory != 0;
    if (!wave.takeData(d.Format, {inMemory, d.DataLength, d.Data, d.BufferSize, wave.FDataFileName})) {
        std::free(d.Data); // handed over with the description, so it is the host's now
        d.Data = nullptr;
        return false;
    }
    d.Data = nullptr;
    wave.FRegion = d.Region;
    wave.FView = d.View;
    NormalizeRanges(wave);
    UpdateViewData(wave);
    return true;
}

bool TWaveObjectManager::OfferRawOpen(TWaveObject& wave, const std::string& FileName, int32_t Code) {
    if (Code == prOpenCancelled) return false;
    if (Code == prFileNotFound || Code == prCheckFileAttributes) {
        Error(openResultText(Code));
        return false;
    }
    const QString text =
        openResultText(Code) + QStringLiteral("根据文件的类型无法打开文件，以“无格式数据”方式打开文件吗？");
    if (FPrompts.question(kRemindCaption, text) != PromptAnswer::Yes) return false;
    wave.FFormat = FRawFormat;
    if (!wave.OpenRaw(FThresholdOfMemoryOrDisk, FTempDir, FileName)) {
        Error(QStringLiteral("无法以RAW格式打开文件！"));
        return false;
    }
    return true;
}

// ---- save

bool TWaveObjectManager::SaveFile() {
    const TWaveObject* wave = ActiveWave();
    return wave && SaveFileAs(wave->FFileName, QString());
}

bool TWaveObjectManager::SaveFileAs(const std::string& FileName, const QString& Filter) {
    TWaveObject* wave = ActiveWave();
    if (!wave) return false;
    try {
        BusyCursor busy(FWindow);
        return SaveFileAsSteps(*wave, FileName, Filter);
    } catch (...) { return false; }
}

bool TWaveObjectManager::ConfirmReplace(const std::string& FileName) {
    if (!pathExists(FileName)) return true;
    PromptRequest request{
        kRemindCaption,      QStringLiteral("文件：") + qs(FileName) + QStringLiteral(" 已经存在，要替换它吗？"),
        PromptIcon::Warning, PromptButtons::YesNo,
        PromptAnswer::No,    std::nullopt};
    return FPrompts.ask(request) == PromptAnswer::Yes;
}

bool TWaveObjectManager::AskSaveName(const std::string& DocumentName, FileDialogRequest& Request, std::string& FileName,
                                     QString& Filter) {
    Request.filters = NameFilters(FSaveFilter);
    Request.confirmOverwrite = false; // the name gets its extension only below
    int own = FilterPairOf(FSaveFilter, FileExtension(qs(DocumentName)));
    if (own < 0) own = FilterPairOf(FSaveFilter, kNewFileExtension);
    Request.filterIndex = std::max(own, 0);
    const QString chosen = FPrompts.saveFile(Request);
    if (chosen.isEmpty()) return false;
    const std::string filter = FSaveFilter.toStdString();
    MakeFileNameExt(chosen.toStdString(), filter, Request.filterIndex + 1, FileName);
    std::string item;
    GetFilterItem(filter, SavePairFor(FSaveFilter, Request.filterIndex, qs(FileName)) + 1, item);
    Filter = qs(item);
    return true;
}

bool TWaveObjectManager::SaveFileAsSteps(TWaveObject& wave, const std::string& FileName, const QString& Filter) {
    const platform::FileStatus st = platform::fileStatus(FileName);
    const bool existed = st.exists();
    const bool present = pathExists(FileName); // also a link that points nowhere
    if (existed && (st.mode & 0222) == 0) {
        Error(QStringLiteral("目标文件已设置为只读属性，无法保存。"));
        return false;
    }
    platform::PendingBackup backup;
    if (FBackupFile && existed && !PrepareBackup(FileName, backup)) return false;
    int32_t code = 0;
    std::string savedName = FileName;
    bool saved = SaveThroughPlugIn(wave, FileName, Filter, code);
    if (!saved) {
        // Headerless PCM never goes under a name that promises another format.
        savedName = rawSaveName(FileName);
        if (savedName != FileName) backup.discard();
        saved = OfferRawSave(wave, FileName, savedName, code);
    }
    if (!saved) {
        // The writers replace a file only once the new one is complete, so the user's file and its backup are as they
        // were; under a new name nothing a failed writer began stays.
        if (!present) platform::RemoveFile(FileName);
        return false;
    }
    if (backup.ready() && !backup.commit()) Error(QStringLiteral("无法创建备份文件"));
    wave.FFileName = savedName;
    wave.FSaved = true;
    wave.FUntitled = false;
    if (FWindow) FWindow->RenameWaveTab(wave.FWaveIndex, TabCaption(wave));
    return true;
}

// The old file's content is kept for FileName with ".BAK" appended while the new file is written, without taking the
// file's name away; it replaces an older backup only once the new file is complete. The file's own extension stays in
// the name, so that "x.wav" and "x.flac" never share one backup.
bool TWaveObjectManager::PrepareBackup(const std::string& FileName, platform::PendingBackup& Backup) {
    const std::string name = FileName + ".BAK";
    switch (Backup.prepare(FileName, name)) {
    case platform::PendingBackup::Result::Ready:
    case platform::PendingBackup::Result::SameFile:
        return true;
    case platform::PendingBackup::Result::Folder:
        Error(QStringLiteral("无法删除旧的备份文件"));
        return false;
    case platform::PendingBackup::Result::Failed:
        break;
    }
    Error(QStringLiteral("无法创建备份文件"));
    return false;
}

bool TWaveObjectManager::SaveThroughPlugIn(TWaveObject& wave, const std::string& FileName, const QString& Filter,
                                           int32_t& Code) {
    FWaveInfo = TWaveObjectInfoAndData{};
    Code = 0;
    if (!wave.Describe(FWaveInfo)) return false;
    FWaveInfo.FileName = FileName;
    FillInterfaceRecord(poSave);
    bool ok = false;
    {
        InputBlock block(FWindow);
        try {
            ok = FPlugInManager->SaveFile(qs(FileName), Filter, FInterfaceRec);
        } catch (...) { ok = false; }
    }
    Code = FInterfaceRec.Result;
    return ok && Code == prOK;
}

// What kept the file from being saved: no plug-in for its type, or the plug-in that tried, with its answer and the
// audio format it was given.
QString TWaveObjectManager::SaveFailureText(const TWaveObject& wave, const std::string& FileName, int32_t Code) const {
    TPlugInSlot slot;
    if (FPlugInManager->LastFileSlot() == 0 || !FPlugInManager->GetSlot(FPlugInManager->LastFileSlot(), slot)) {
        const QString ext = FileExtension(qs(FileName));
        return ext.isEmpty() ? QStringLiteral("没有能保存这种文件的插件。")
                             : QStringLiteral("没有能保存“") + ext + QStringLiteral("”类型文件的插件。");
    }
    const QString answer = saveResultText(Code);
    const TWaveFormatRecord& f = wave.FFormat;
    return QStringLiteral("以“") + QString::fromUtf8(slot.Info.FileTypeDescription.view()) +
           QStringLiteral("”格式保存失败：") +
           (answer.isEmpty() ? QStringLiteral("插件返回 ") + QString::number(Code) : answer) +
           QStringLiteral("\n音频格式：") + QString::number(f.SamplesPerSec) + QStringLiteral("赫兹, ") +
           QString::number(f.BitsPerSample) + QStringLiteral("位, ") +
           (f.Channels == 1 ? QStringLiteral("单声道") : QStringLiteral("立体声"));
}

bool TWaveObjectManager::OfferRawSave(TWaveObject& wave, const std::string& FileName, const std::string& RawName,
                                      int32_t Code) {
    if (Code == prSaveCancelled) return false;
    const bool ownFile = RawName != FileName; // not the file the save was meant for: it has checks of its own
    // A plug-in that failed may have left the progress window open.
    if (ProgressWindow* progress = CurrentProgressWindow()) progress->HideProgress();
    const platform::FileStatus st = platform::fileStatus(RawName);
    QString text = SaveFailureText(wave, FileName, Code);
    text += QStringLiteral("\n要把音频数据以“无格式数据”方式保存为：") + qs(RawName) + QStringLiteral(" 吗？");
    if (ownFile && st.exists()) text += QStringLiteral("\n（该文件已经存在，将被替换。）");
    if (FPrompts.question(kRemindCaption, text) != PromptAnswer::Yes) return false;
    platform::PendingBackup backup;
    if (ownFile && st.exists()) {
        if ((st.mode & 0222) == 0) {
            Error(QStringLiteral("目标文件已设置为只读属性，无法保存。"));
            return false;
        }
        if (FBackupFile && !PrepareBackup(RawName, backup)) return false;
    }
    if (!wave.SaveRaw(RawName)) {
        Error(QStringLiteral("无法以RAW格式保存文件！"));
        return false;
    }
    if (backup.ready() && !backup.commit()) Error(QStringLiteral("无法创建备份文件"));
    return true;
}

// ---- close

bool TWaveObjectManager::AskSaveBeforeClose(TWaveObject& wave) {
    const QString text = QStringLiteral("文件：") + qs(wave.FFileName) + QStringLiteral(" 内容已改变，需要保存吗？");
    const PromptAnswer answer = FPrompts.question(kRemindCaption, text, PromptButtons::YesNoCancel);
    if (answer == PromptAnswer::No) return true;
    if (answer != PromptAnswer::Yes) {
        FContinueClosing = false;
        return false;
    }
    bool saved;
    if (!qs(wave.FFileName).startsWith(kUntitled)) {
        saved = SaveFileAs(wave.FFileName, QString());
    } else {
        FileDialogRequest request;
        request.fileName = qs(wave.FFileName);
        std::string name;
        QString item;
        if (!AskSaveName(wave.FFileName, request, name, item)) return false;
        saved = ConfirmReplace(name) && SaveFileAs(name, item);
    }
    if (!saved) FContinueClosing = false;
    return saved;
}

void TWaveObjectManager::RemoveWave(int WaveIndex) {
    if (FWindow) FWindow->RemoveWaveTab(WaveIndex);
    DiscardWave(WaveIndex);
}

bool TWaveObjectManager::CloseFile() {
    TWaveObject* wave = ActiveWave();
    if (!wave) return false;
    if (wave->FPlaying) {
        FContinueClosing = false;
        return false;
    }
    if (!wave->FSaved && !AskSaveBeforeClose(*wave)) return false;
    RemoveWave(FActiveWave);
    ActivateLowest();
    return true;
}

bool TWaveObjectManager::CloseAllFiles(const std::function<void()>& BeforeClose) {
    if (NoActiveWave()) return true;
    for (int n = 1; n <= kMaxWaves; ++n) {
        if (!FWaves[n - 1]) continue;
        MakeActive(n);
        if (BeforeClose) BeforeClose();
        FContinueClosing = true;
        if (!CloseFile() || !FContinueClosing) return false;
    }
    return true;
}

bool TWaveObjectManager::CloseAllExceptCurrent(const std::function<void()>& BeforeClose) {
    if (NoActiveWave()) return true;
    const int keep = FActiveWave;
    for (int n = 1; n <= kMaxWaves; ++n) {
        if (n == keep || !FWaves[n - 1]) continue;
        MakeActive(n);
        if (BeforeClose) BeforeClose();
        FContinueClosing = true;
        if (!CloseFile() || !FContinueClosing) return false;
    }
    MakeActive(keep);
    return true;
}

void TWaveObjectManager::DeleteTempFiles() {
    for (const auto& wave : FWaves)
        if (wave && !wave->FInMemory && !wave->FDataFileName.empty()) platform::RemoveFile(wave->FDataFileName);
}

// ---- state operations that need the manager

bool TWaveObjectManager::SetViewFormat(int32_t ViewFormat) {
    FViewFormat = ViewFormat;
    if (NoActiveWave()) return false;
    ActiveView().SetViewFormat(ViewFormat);
    FRedrawWave = true;
    Repaint(rpHRuler | rpPosition);
    return true;
}

void TWaveObjectManager::GetLastFilterName(QString& Caption) const { Caption = FLastFilterInfo.Caption; }

bool TWaveObjectManager::RepeatFilter() {
    if (!FPlugInManager) return false;
    InputBlock block(FWindow);
    try {
        return FPlugInManager->RepeatLastFilter();
    } catch (...) { return false; }
}

} // namespace velmor
