#pragma once
// Finds the plug-in libraries of the program's PlugIn folder, checks their signature, binds their entries by
// ordinal, asks each entry for its description and keeps one slot per entry. From the slots it builds the dialog
// filters and, through the program's PlugInUI, the menus and tool bars, and it dispatches the commands to the
// entries between the document manager's two hooks.

#include "Module.h"
#include "VelmorPlugInCommon.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmor {

class Prompts;
class PlugInLoadProgress;
class PlugInUI;

inline constexpr int kMaxPlugInSlots = 128;

struct TPlugInSlot {
    platform::Module* Module = nullptr; // set when the slot is in use
    TPluginInfoRecord Info{};
    TPluginEntryProc Entry = nullptr;
};

struct TPlugInSignRecord {
    uint32_t SignId = 0;
    std::string SignText;
    uint32_t VerId = 0;
    std::string VerText;
    uint32_t SubVerId = 0;
    std::string SubVerText;
    uint32_t CountId = 0;
};

// The last processing command, for Repeat.
struct TLastFilterInfo {
    QString Caption;
    int Slot = 0; // 0: none has run yet
};

// Asked before a processing entry runs; a non-zero Cancel ends the command. The hook hands the interface record to
// the manager through SetProcessData.
using TBeforeProcessHook = std::function<void(int32_t& Cancel, const TPluginInfoRecord& Info)>;
// Told after every processing call, with the entry's Result argument and the record sent.
using TAfterProcessHook = std::function<void(int32_t Result, THostPluginInterfaceRecord* Rec, int32_t Size)>;

// The signature every library of this program carries.
inline TPlugInSignRecord plugInSignature() {
    return {kSignatureId,  kPluginSignature,  kVersionId,   kPluginVersion,
            kSubVersionId, kPluginSubVersion, kEntryCountId};
}

class TPlugInManager {
public:
    explicit TPlugInManager(Prompts& prompts);
    ~TPlugInManager();
    TPlugInManager(const TPlugInManager&) = delete;
    TPlugInManager& operator=(const TPlugInManager&) = delete;

    // Forgets every slot and the signature; releases nothing (UnloadPlugIns does).
    void Clear();
    void SetSignature(const TPlugInSignRecord& Sign);
    // Loads every library of Folder in name order; false when at least one was refused.
    bool LoadPlugIns(const std::string& Folder, PlugInLoadProgress* Progress = nullptr);
    // The libraries LoadPlugIns would load from Folder, in its order and past the same trust checks, as absolute
    // paths: what a start may load ahead (platform::ModulePrefetch).
    static std::vector<std::string> LoadablePaths(const std::string& Folder);
    // Frees what was made for the plug-ins, releases every library once, then Clear. Always true.
    bool UnloadPlugIns();
    bool GetSlot(int Index, TPlugInSlot& Slot) const;
    void GetCount(int& Count) const;
    // Slot numbers of the entries that open (save) files, in loading order, 0 after the last.
    const std::array<int, kMaxPlugInSlots>& GetOpenList() const { return FOpenList; }
    const std::array<int, kMaxPlugInSlots>& GetSaveList() const { return FSaveList; }

    // Adds slot Index to the filters and, when UI is given, its about item and its processing command. Any of the
    // three may be nil; that part is skipped. Called for the slots in loading order.
    void BuildPlugInUI(int Index, PlugInUI* UI, QString* OpenFilter, QString* SaveFilter);
    // The menu item or tool button tagged Slot was clicked.
    void PlugInClick(int Slot);
    // The about item tagged Slot was clicked.
    void AboutClick(int Slot);
    // Through the first open entry whose masks hold the file's extension.
    bool OpenFile(const QString& FileName, THostPluginInterfaceRecord& Rec);
    // Through the save entries whose masks hold the extension and, when a filter was chosen, whose description is
    // its first field, until one succeeds.
    bool SaveFile(const QString& FileName, const QString& Filter, THostPluginInterfaceRecord& Rec);
    int32_t GetLastResult() const { return FLastResult; }
    // The slot the last OpenFile or SaveFile called last; 0 when no entry took the file.
    int LastFileSlot() const { return FLastFileSlot; }
    bool GetLastFilterInfo(TLastFilterInfo& Info) const;
    bool RepeatLastFilter();
    void DisplayToolButtonName(bool Value);
    void SetProcessData(THostPluginInterfaceRecord* Rec, int32_t Size);
    void SetBeforeProcess(TBeforeProcessHook Hook) { FBeforeProcess = std::move(Hook); }
    void SetAfterProcess(TAfterProcessHook Hook) { FAfterProcess = std::move(Hook); }
    void ClearBeforeProcess() { FBeforeProcess = nullptr; }
    // The hook and record in use, so that a test can wrap them.
    const TBeforeProcessHook& BeforeProcess() const { return FBeforeProcess; }
    THostPluginInterfaceRecord* ProcessData() const { return FProcessRec; }
    void ClearAfterProcess() { FAfterProcess = nullptr; }
    void SetAboutData(const THostPluginInterfaceRecord& Rec) { FAboutRec = Rec; }

private:
    enum class Outcome { Accepted, Refused, RefusedSilently, NotLoaded };

    Outcome LoadLibraryFile(const std::string& Path, int& Next);
    bool CheckSignature(platform::Module* Module, const QString& Path);
    bool ReadCount(platform::Module* Module, const QString& Path, int& Count);
    bool BindEntries(platform::Module* Module, const QString& Path, int First, int Count);
    bool InitializeEntries(const QString& Path, int First, int Count);
    void AcceptEntries(platform::Module* Module, int First, int Count);
    void ForgetEntries(int First, int Count);
    std::string LoadText(platform::Module* Module, uint32_t Id) const;
    void Warn(const QString& Text);
    const TPlugInSlot* UsedSlot(int Slot) const;
    bool RunProcess(int Slot);
    void CallFileEntry(const TPlugInSlot& Slot, THostPluginInterfaceRecord& Rec);

    Prompts& FPrompts;
    std::array<TPlugInSlot, kMaxPlugInSlots> FSlots{};
    int FCount = 0;
    std::array<int, kMaxPlugInSlots> FOpenList{};
    std::array<int, kMaxPlugInSlots> FSaveList{};
    TPlugInSignRecord FSign;
    int32_t FLastResult = 0;
    int FLastFileSlot = 0;

    PlugInUI* FUI = nullptr; // holds the objects made for the plug-ins
    THostPluginInterfaceRecord* FProcessRec = nullptr;
    int32_t FProcessRecSize = 0;
    TBeforeProcessHook FBeforeProcess;
    TAfterProcessHook FAfterProcess;
    TLastFilterInfo FLastFilter;
    bool FShowCaptions = false;
    THostPluginInterfaceRecord FAboutRec{};
};

} // namespace velmor
