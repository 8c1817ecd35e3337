#pragma once
// Every open document of the program, numbered 1..64, and the active one the main window's commands act on. Creates
// the plug-in manager, the undo manager and the cue-list manager; opens and saves files through the I/O plug-ins,
// with a raw-PCM fallback of its own; new, close, close all, new from a recording; the temporary files of the
// documents; the editing commands, undo and redo of the active document; the two hooks around every processing
// plug-in and the preview document of the host services. The main window is reached only through WaveManagerWindow,
// so everything here runs without widgets.

#include "EngineCaptions.h"
#include "TCueListManager.h"
#include "TPlugInManager.h"
#include "TUndoRedoManager.h"
#include "TWaveObject.h"
#include "WaveObjectView.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace velmor::platform {
class PendingBackup;
}

namespace velmor {

struct FileDialogRequest;
class PlugInLoadProgress;
class PlugInUI;
class Prompts;
class TWaveEditor;
class TWavePreview;
class WaveManagerWindow;

inline constexpr int kMaxWaves = 64;

class TWaveObjectManager {
public:
    explicit TWaveObjectManager(Prompts& prompts, WaveManagerWindow* window = nullptr);
    ~TWaveObjectManager();
    TWaveObjectManager(const TWaveObjectManager&) = delete;
    TWaveObjectManager& operator=(const TWaveObjectManager&) = delete;

    // Settings the main window sets before Initialize (the options of the same names; sizes in KB).
    bool FDisplayPath = false;
    bool FBackupFile = false;
    int32_t FThresholdOfMemoryOrDisk = 16384;
    int32_t FURDataSizeWarning = 8192;
    bool FNoMoreUndoRedoDataSizeWarn = false;
    int32_t FNoMoreUndoRedoDataSizeWarnAction = 0;
    std::string FTempDir; // empty: the private default folder
    TWaveFormatRecord FNewFileFormat = MakeWaveFormat(44100, 2, 16);
    TWaveFormatRecord FRawFormat = MakeWaveFormat(44100, 2, 16);
    int32_t FViewFormat = 1;
    bool FEnableUndo = true;
    // How long an edit runs before it shows the progress window.
    int32_t FEditProgressDelayMs = 500;
    std::string FHostExeName; // the program path handed to plug-ins; the running program's when empty
    // Told after every plug-in processing call.
    std::function<void(TWaveObjectManager&)> FOnChange;

    // Loads the plug-ins of PlugInFolder and builds their filters and, through UI (may be nil), their menus and tool
    // bars; creates the undo and cue-list managers. True.
    bool Initialize(const std::string& PlugInFolder, PlugInUI* UI = nullptr, PlugInLoadProgress* Progress = nullptr);
    // Unloads the plug-ins and frees every document with its undo files, tab and menu item.
    void Finalize();

    bool NewDefaultFile();
    bool NewFile(const TWaveFormatRecord& Format);
    // The open dialog's filter plays no part: the first plug-in whose masks hold the extension opens the file.
    bool OpenFile(const std::string& FileName, const QString& Filter);
    bool CloseFile();
    bool SaveFile();
    bool SaveFileAs(const std::string& FileName, const QString& Filter);
    // Before a save under a name the user chose: true when nothing is there yet or the user agrees to replace it.
    bool ConfirmReplace(const std::string& FileName);
    // The save dialog, started on the filter of DocumentName's format (WAV for an untitled document), with the folder
    // and name of Request. FileName: the chosen name with the chosen filter's extension; Filter: the filter pair that
    // saves it (the one format that owns a typed extension). False when cancelled.
    bool AskSaveName(const std::string& DocumentName, FileDialogRequest& Request, std::string& FileName,
                     QString& Filter);
    // BeforeClose runs after each document has been made active and before it is closed.
    bool CloseAllFiles(const std::function<void()>& BeforeClose = nullptr);
    bool CloseAllExceptCurrent(const std::function<void()>& BeforeClose = nullptr);
    // Adopts a finished recording (bare PCM in DataFileName) as a new untitled document.
    bool NewFromRecording(const std::string& DataFileName, const TWaveFormatRecord& Format);
    // Deletes the data file of every document kept on disk, without asking (the session is ending).
    void DeleteTempFiles();

    int FindFreeSlot() const;
    bool WaveExists(int WaveIndex) const;
    void AddWaveTab(int WaveIndex);
    // The tag of the window-menu item or of the active tab that was chosen.
    void ActivateWave(int WaveIndex);

    // State, selection and view of the active document: a view of it (of none when none is active), and the
    // redraw and repaint its last change asks for.
    bool NoActiveWave() const { return ActiveWave() == nullptr; }
    int GetActiveWave() const { return FActiveWave; }
    WaveObjectView ActiveView() { return WaveObjectView(ActiveWave()); }
    // Runs an operation on the active document's view and carries out the redraw and repaints it asks for.
    template <typename Operation> bool ChangeView(Operation&& op) {
        WaveObjectView view = ActiveView();
        const bool done = op(view);
        ApplyViewChange(view.Change());
        return done;
    }
    bool SetViewFormat(int32_t ViewFormat);
    void GetLastFilterName(QString& Caption) const;
    // What the last processing plug-in call answered (prOK, prFailed, prCancelled, prAborted).
    int32_t LastProcessResult() const { return FLastProcessResult; }
    bool RepeatFilter();
    bool RedrawWave() const { return FRedrawWave; }
    void SetRedrawWave(bool Value) { FRedrawWave = Value; }

    // Editing commands and the history of the active document (false without one); the clip is the internal
    // clipboard's current one.
    bool Copy();
    bool Cut();
    bool Paste();
    bool PasteMix();
    bool Delete();
    bool TrimLeft();
    bool TrimRight();
    bool CopyToNew();
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The caption of the step Undo or Redo would take back or do again; false (and empty) when there is none.
    bool GetUndoCaption(QString& Caption) const;
    bool GetRedoCaption(QString& Caption) const;
    // Forgets the active document's undo and redo steps.
    bool PurgeUndoRedo();

    // For the host services: the preview document, and the note that a plug-in began an undo step of a document.
    TWavePreview& Preview() const { return *FPreview; }
    void UndoStepBegun(int WaveIndex);

    // The document of a number, nullptr when the number is free.
    TWaveObject* Wave(int WaveIndex) const;
    TWaveObject* ActiveWave() const { return Wave(FActiveWave); }
    TPlugInManager* PlugInManager() const { return FPlugInManager.get(); }
    TUndoRedoManager* UndoRedoManager() const { return FUndoRedoManager.get(); }
    TCueListManager* CueListManager() const { return FCueListManager.get(); }
    Prompts& GetPrompts() const { return FPrompts; }
    const QString& OpenFilter() const { return FOpenFilter; }
    const QString& SaveFilter() const { return FSaveFilter; }
    bool ContinueClosing() const { return FContinueClosing; }

private:
    void ApplyViewChange(const ViewChange& change);
    void Repaint(uint32_t parts);
    void SetInput(bool enabled);
    QString TabCaption(const TWaveObject& wave) const;
    void BuildFilters(PlugInUI* UI);
    void InstallHooks();
    void BeforePlugInProcess(int32_t& Cancel, const TPluginInfoRecord& Info);
    void AfterPlugInProcess(int32_t Result, THostPluginInterfaceRecord* Rec);
    void FillInterfaceRecord(int32_t Operation);
    void UndoAbortedRun(int WaveIndex);
    bool DropUnfinishedStep(int WaveIndex);
    template <typename Command> bool Edit(const QString& caption, Command&& command, bool writes = true);

    // Open, step by step.
    int FindOpenDocument(const std::string& FileName) const;
    TWaveObject* CreateWave(int WaveIndex);
    void DiscardWave(int WaveIndex);
    bool OpenIntoWave(TWaveObject& wave, const std::string& FileName);
    bool OpenThroughPlugIn(TWaveObject& wave, const std::string& FileName, int32_t& Code);
    bool AdoptDescription(TWaveObject& wave);
    bool OfferRawOpen(TWaveObject& wave, const std::string& FileName, int32_t Code);
    bool OpenFileSteps(const std::string& FileName);
    // Says that FileName cannot be read, and why (an errno value).
    void CannotRead(const std::string& FileName, int Error);

    // Save, step by step.
    bool SaveFileAsSteps(TWaveObject& wave, const std::string& FileName, const QString& Filter);
    bool PrepareBackup(const std::string& FileName, platform::PendingBackup& Backup);
    bool SaveThroughPlugIn(TWaveObject& wave, const std::string& FileName, const QString& Filter, int32_t& Code);
    QString SaveFailureText(const TWaveObject& wave, const std::string& FileName, int32_t Code) const;
    bool OfferRawSave(TWaveObject& wave, const std::string& FileName, const std::string& RawName, int32_t Code);
    bool AskSaveBeforeClose(TWaveObject& wave);
    void RemoveWave(int WaveIndex);
    void ActivateLowest();
    void MakeActive(int WaveIndex);

    void Error(const QString& Text, const QString& Caption = kErrorCaption);

    Prompts& FPrompts;
    WaveManagerWindow* FWindow;
    std::array<std::unique_ptr<TWaveObject>, kMaxWaves> FWaves;
    int FActiveWave = 0;
    int FUntitledNumber = 1;
    std::unique_ptr<TPlugInManager> FPlugInManager;
    std::unique_ptr<TUndoRedoManager> FUndoRedoManager;
    std::unique_ptr<TCueListManager> FCueListManager;
    TLastFilterInfo FLastFilterInfo;
    bool FRedrawWave = false;
    bool FContinueClosing = true;
    QString FOpenFilter;
    QString FSaveFilter;
    // One interface record and one document description reused by every open, save and processing call.
    THostPluginInterfaceRecord FInterfaceRec{};
    TWaveObjectInfoAndData FWaveInfo{};
    THostProcAboutData FAboutData{};
    std::unique_ptr<TWavePreview> FPreview;
    // The document a processing run works on (0: none) and whether the plug-in began an undo step of it.
    int FRunWave = 0;
    bool FRunStepBegun = false;
    int32_t FLastProcessResult = prOK;
};

} // namespace velmor
