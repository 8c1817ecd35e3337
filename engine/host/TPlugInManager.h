#pragma once
// Finds the plug-in libraries of the program's PlugIn folder, checks their signature, binds their entries by
// ordinal, asks each entry for its description and keeps one slot per entry. Menus, tool bars and the dispatch of
// commands are built from these slots.

#include "PlModule.h"
#include "VelmorPlugInCommon.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmor {

class Prompts;
class PlugInLoadProgress;

inline constexpr int kMaxPlugInSlots = 128;

struct TPlugInSlot {
    platform::PlModule* Module = nullptr; // set when the slot is in use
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

// The signature every library of this program carries.
inline TPlugInSignRecord velmorPlugInSignature() {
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
    // Frees what was made for the plug-ins, releases every library once, then Clear. Always true.
    bool UnloadPlugIns();
    bool GetSlot(int Index, TPlugInSlot& Slot) const;
    void GetCount(int& Count) const;
    // Slot numbers of the entries that open (save) files, in loading order, 0 after the last.
    const std::array<int, kMaxPlugInSlots>& GetOpenList() const { return FOpenList; }
    const std::array<int, kMaxPlugInSlots>& GetSaveList() const { return FSaveList; }

private:
    enum class Outcome { Accepted, Refused, RefusedSilently, NotLoaded };

    Outcome LoadLibraryFile(const std::string& Path, int& Next);
    bool CheckSignature(platform::PlModule* Module, const QString& Path);
    bool ReadCount(platform::PlModule* Module, const QString& Path, int& Count);
    bool BindEntries(platform::PlModule* Module, const QString& Path, int First, int Count);
    bool InitializeEntries(const QString& Path, int First, int Count);
    void AcceptEntries(platform::PlModule* Module, int First, int Count);
    void ForgetEntries(int First, int Count);
    std::string LoadText(platform::PlModule* Module, uint32_t Id) const;
    void Warn(const QString& Text);

    Prompts& FPrompts;
    std::array<TPlugInSlot, kMaxPlugInSlots> FSlots{};
    int FCount = 0;
    std::array<int, kMaxPlugInSlots> FOpenList{};
    std::array<int, kMaxPlugInSlots> FSaveList{};
    TPlugInSignRecord FSign;
    int32_t FLastResult = 0;
};

} // namespace velmor
