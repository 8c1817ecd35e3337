/*
 * Loads plug-in libraries from a folder into a fixed table of slots numbered from 1, where each
 * library's entries take consecutive slots. Each library passes a trust check, loading, signature
 * texts, an entry count, binding by ordinal and initialization before its slots are kept. Slots
 * that open or save are also listed in FOpenList and FSaveList in slot order, with 0 ending each
 * list. Menus, processing, about and file calls reach entries only through UsedSlot and
 * callPlugInEntry, and each call leaves its result in FLastResult. UnloadPlugIns frees the widgets
 * first, then each library once, and resets everything through Clear.
 */
#include "TPlugInManager.h"

#include "ContractText.h"
#include "EngineCaptions.h"
#include "FileTrust.h"
#include "PlugInCall.h"
#include "PlugInFilter.h"
#include "PlugInLoadProgress.h"
#include "PlugInUI.h"
#include "Prompts.h"

#include <QFile>
#include <QPoint>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace velmor {

namespace {

const QPoint kMessagePosition(50, 50);

// Turns the path bytes into text with Qt's file-name decoding, for messages and for the case-blind
// sort.
QString pathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

bool hasLibrarySuffix(const std::string& name) {
    // Matches ".so" in any case, so "A.SO" is taken as well.
    return name.size() >= 3 &&
           QString::fromStdString(name.substr(name.size() - 3)).compare(".so", Qt::CaseInsensitive) == 0;
}

// Sorted without regard to case, so that slot numbers, menus and which entry wins an extension do not depend on the
// order the file system happens to return.
std::vector<std::string> libraryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Iteration stops at the first error, so a missing or unreadable folder yields no names.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (hasLibrarySuffix(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = pathText(a).compare(pathText(b), Qt::CaseInsensitive);
        // Names equal without case, such as "A.so" and "a.so", are then ordered by bytes, which
        // puts "A.so" first and keeps the order total.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// The folder as an absolute, normal path without a trailing slash.
std::string folderBase(const std::string& folder) {
    // lexically_normal can keep a trailing slash ("x/y/" stays "x/y/"), so the loop strips it; a
    // lone "/" is kept.
    std::string base = std::filesystem::absolute(folder).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// Strictly a decimal whole number, the whole text.
bool parseCount(const std::string& text, int& count) {
    const char* end = text.data() + text.size();
    // from_chars accepts a leading '-' but not '+' or spaces, and ptr == end rejects trailing
    // text. "12" gives 12, "12a" fails, and "-1" parses here but ReadCount refuses it.
    const auto [ptr, ec] = std::from_chars(text.data(), end, count);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool untrusted(const std::string& path) {
    const platform::Trust t = platform::checkTrust(path);
    // Only these two trust results count against a path; any other result from checkTrust lets it
    // through.
    return t == platform::Trust::WritableByOthers || t == platform::Trust::ForeignOwner;
}

void appendSlot(std::array<int, kMaxPlugInSlots>& list, int slot) {
    // The first 0 is the end of the list; when no 0 is left, the slot is simply not listed.
    const auto free = std::find(list.begin(), list.end(), 0);
    if (free != list.end()) *free = slot;
}

} // namespace

TPlugInManager::TPlugInManager(Prompts& prompts) : FPrompts(prompts) { Clear(); }

// The owner unloads first; this only catches an owner that did not, so no library handle is lost.
TPlugInManager::~TPlugInManager() {
    if (FCount > 0) UnloadPlugIns();
}

void TPlugInManager::Clear() {
    FSlots.fill(TPlugInSlot{});
    FCount = 0;
    FOpenList.fill(0);
    FSaveList.fill(0);
    FSign = TPlugInSignRecord{};
    FLastResult = 0;
    FUI = nullptr;
    FProcessRec = nullptr;
    FProcessRecSize = 0;
    FBeforeProcess = nullptr;
    FAfterProcess = nullptr;
    FLastFilter = TLastFilterInfo{};
    FAboutRec = THostPluginInterfaceRecord{};
    FShowCaptions = false;
}

void TPlugInManager::SetSignature(const TPlugInSignRecord& Sign) { FSign = Sign; }

bool TPlugInManager::GetSlot(int Index, TPlugInSlot& Slot) const {
    // Slots are numbered from 1, so Index 1 is FSlots[0]; a slot without a module, which a refused
    // library leaves, reads as absent.
    if (Index < 1 || Index > FCount || !FSlots[Index - 1].Module) return false;
    Slot = FSlots[Index - 1];
    return true;
}

void TPlugInManager::GetCount(int& Count) const { Count = FCount; }

void TPlugInManager::Warn(const QString& Text) {
    FPrompts.ask({kWarningCaption, Text, PromptIcon::Warning, PromptButtons::Ok, std::nullopt, kMessagePosition});
}

bool TPlugInManager::LoadPlugIns(const std::string& Folder, PlugInLoadProgress* Progress) {
    const std::string base = folderBase(Folder);
    bool result = true;
    int next = 1;
    std::vector<std::string> names = libraryNames(base);
    if (Progress) Progress->setMaximum(static_cast<int>(names.size()));
    // An untrusted folder refuses every library in it: nothing loads, FCount becomes 0 and the
    // result is false, although the progress maximum was already set.
    if (!names.empty() && untrusted(base)) {
        Warn("Plugin folder not trusted (writable by other users or owned by another user):" + pathText(base));
        names.clear();
        result = false;
    }
    int position = 0;
    for (const std::string& name : names) {
        if (Progress) Progress->setText(QStringLiteral("正在加载：") + pathText(name));
        // next moves forward only when the library is accepted, so refused libraries leave no gaps
        // in the slot numbers.
        const Outcome outcome = LoadLibraryFile(base + "/" + name, next);
        if (outcome == Outcome::Refused || outcome == Outcome::NotLoaded) result = false;
        if (Progress) Progress->setPosition(++position);
        // Stops at a library whose entries would not fit, or once the last slot is taken;
        // libraries after it are not tried.
        if (outcome == Outcome::RefusedSilently || next > kMaxPlugInSlots) break;
    }
    // next is one past the last slot filled, so FCount is the number of slots in use.
    FCount = next - 1;
    if (Progress) Progress->setText(QStringLiteral("加载完成！"));
    return result;
}

// Uses the same names and folder check as LoadPlugIns but loads nothing; an untrusted library is
// dropped on its own instead of failing the list.
std::vector<std::string> TPlugInManager::LoadablePaths(const std::string& Folder) {
    const std::string base = folderBase(Folder);
    std::vector<std::string> paths;
    const std::vector<std::string> names = libraryNames(base);
    if (names.empty() || untrusted(base)) return paths;
    for (const std::string& name : names)
        if (std::string path = base + "/" + name; !untrusted(path)) paths.push_back(std::move(path));
    return paths;
}

TPlugInManager::Outcome TPlugInManager::LoadLibraryFile(const std::string& Path, int& Next) {
    const QString path = pathText(Path);
    if (untrusted(Path)) {
        Warn("Plugin not trusted (writable by other users or owned by another user):" + path);
        return Outcome::NotLoaded;
    }
    platform::Module* module = platform::loadLibrary(Path);
    if (!module) {
        // The error code is shown as eight upper-case hex digits; 126, for example, becomes
        // "0000007E".
        const QString code = QString::number(platform::getLastError(), 16).toUpper().rightJustified(8, '0');
        Warn("Error Code:" + code + " while loading library:" + path);
        return Outcome::NotLoaded;
    }

    int count = 0;
    Outcome outcome = Outcome::Refused;
    if (CheckSignature(module, path) && ReadCount(module, path, count)) {
        // The sum is taken in 64 bits so that a huge count cannot wrap. Example: at Next 5 with
        // count 4 the last slot would be 8, which must not pass kMaxPlugInSlots.
        if (static_cast<int64_t>(Next) + count - 1 > kMaxPlugInSlots)
            outcome = Outcome::RefusedSilently;
        else if (BindEntries(module, path, Next, count) && InitializeEntries(path, Next, count))
            outcome = Outcome::Accepted;
        else
            ForgetEntries(Next, count);
    }
    if (outcome == Outcome::Accepted) {
        AcceptEntries(module, Next, count);
        Next += count;
        return outcome;
    }
    // Refused libraries are released, also when the slot table is full: nothing would ever release them later.
    platform::freeLibrary(module);
    if (outcome == Outcome::Refused) Warn("Error initializing Plugin:" + path);
    return outcome;
}

std::string TPlugInManager::LoadText(platform::Module* Module, uint32_t Id) const {
    char buffer[kStringBufferSize];
    const int32_t n = platform::loadString(Module, Id, buffer, kStringBufferSize);
    // A negative length from loadString counts as empty text.
    return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
}

bool TPlugInManager::CheckSignature(platform::Module* Module, const QString& Path) {
    // The error is reset so that the messages below show only what the string loads set.
    platform::setLastError(0);
    const std::string sign = LoadText(Module, FSign.SignId);
    // An empty text is refused even when the expected text is also empty.
    if (sign.empty() || sign != FSign.SignText) {
        Warn("Sign Not Found:" + QString::number(platform::getLastError()) + " " + Path);
        return false;
    }
    const std::string version = LoadText(Module, FSign.VerId);
    const std::string subVersion = LoadText(Module, FSign.SubVerId);
    if (version.empty() || version != FSign.VerText || subVersion.empty() || subVersion != FSign.SubVerText) {
        Warn("Version Info Not Found:" + QString::number(platform::getLastError()) + " " + Path);
        return false;
    }
    return true;
}

// A count of 0 or less has nothing to bind; it is refused like any other bad count, so that it neither occupies
// nor gives back slots and its library is released.
bool TPlugInManager::ReadCount(platform::Module* Module, const QString& Path, int& Count) {
    if (parseCount(LoadText(Module, FSign.CountId), Count) && Count > 0) return true;
    Warn("Invalid Number of Plugins:" + Path);
    return false;
}

bool TPlugInManager::BindEntries(platform::Module* Module, const QString& Path, int First, int Count) {
    bool all = true;
    for (int ordinal = 1; ordinal <= Count; ++ordinal) {
        // Ordinal 1 goes to slot First, which is FSlots[First - 1]; exported ordinals start at 1.
        TPlugInSlot& slot = FSlots[First + ordinal - 2];
        slot.Entry = platform::getProcByOrdinal(Module, ordinal);
        if (!slot.Entry) {
            Warn("Error getting function address:" + Path + "\n" + "Report this to the author");
            // Binding goes on after a miss so that every missing ordinal is reported.
            all = false;
        }
    }
    return all;
}

bool TPlugInManager::InitializeEntries(const QString& Path, int First, int Count) {
    for (int i = 0; i < Count; ++i) {
        // Each entry is initialized and then asked for its info; the first exception stops the
        // rest and refuses the library. Only exceptions count as failure, not the result written
        // to FLastResult.
        TPlugInSlot& slot = FSlots[First + i - 1];
        slot.Info = TPluginInfoRecord{};
        auto failure = callPlugInEntry(slot.Entry, pmInitialize, nullptr, 0, &FLastResult);
        if (!failure) failure = callPlugInEntry(slot.Entry, pmGetInfo, &slot.Info, 0, &FLastResult);
        if (failure) {
            Warn("Dll Call failure:" + Path + "\n" + "Report this to the author: " + QString::fromStdString(*failure));
            return false;
        }
    }
    return true;
}

void TPlugInManager::AcceptEntries(platform::Module* Module, int First, int Count) {
    for (int slot = First; slot < First + Count; ++slot) {
        // Module is set only here, so UsedSlot and GetSlot ignore slots until their library is
        // accepted.
        FSlots[slot - 1].Module = Module;
        if (FSlots[slot - 1].Info.Flags & pfOpen) appendSlot(FOpenList, slot);
        if (FSlots[slot - 1].Info.Flags & pfSave) appendSlot(FSaveList, slot);
    }
}

void TPlugInManager::ForgetEntries(int First, int Count) {
    for (int slot = First; slot < First + Count; ++slot) FSlots[slot - 1] = TPlugInSlot{};
}

bool TPlugInManager::UnloadPlugIns() {
    // The objects made for the plug-ins go before the code behind them.
    if (FUI) FUI->FreeObjects();
    for (int i = 0; i < FCount; ++i) {
        platform::Module* module = FSlots[i].Module;
        if (!module) continue;
        // Several slots share one module; clearing the later ones makes sure each library is freed
        // exactly once.
        for (int j = i; j < FCount; ++j)
            if (FSlots[j].Module == module) FSlots[j].Module = nullptr;
        platform::freeLibrary(module);
    }
    // Clear also forgets the UI, the hooks and the process record, so they must be set again after
    // a reload.
    Clear();
    return true;
}

void TPlugInManager::BuildPlugInUI(int Index, PlugInUI* UI, QString* OpenFilter, QString* SaveFilter) {
    const TPlugInSlot* slot = UsedSlot(Index);
    if (!slot) return;
    const TPluginInfoRecord& info = slot->Info;
    const QString description = textOf(info.FileTypeDescription.view());
    const QString masks = textOf(info.ExtensionMasks.view());
    // Filters are extended even when no UI is passed; the flags decide whether the pair goes in
    // front.
    if (OpenFilter && (info.Flags & pfOpen))
        AddFilterPair(*OpenFilter, description, masks, info.Flags & pfOpenFilterFirst);
    if (SaveFilter && (info.Flags & pfSave))
        AddFilterPair(*SaveFilter, description, masks, info.Flags & pfSaveFilterFirst);
    if (!UI) return;
    // The last UI passed is remembered for FreeObjects and for the caption switch.
    FUI = UI;
    const QString group = textOf(info.MenuGroup.view());
    // The about item is added only when there is a caption, and the process command only with
    // pfProcess.
    if (!info.AboutCaption.empty()) UI->AddAboutItem(Index, group, textOf(info.AboutCaption.view()));
    if (!(info.Flags & pfProcess)) return;
    PlugInCommandUI command;
    command.Slot = Index;
    command.Group = group;
    command.MenuCaption = textOf(info.MenuCaption.view());
    command.MenuHint = textOf(info.MenuHint.view());
    command.ButtonCaption = ToolButtonCaption(command.MenuCaption);
    command.ButtonHint = textOf(info.ToolButtonHint.view());
    command.GlyphName = textOf(info.GlyphName.view());
    // The library's own table: Instance is only what the plug-in claims.
    command.Resources = platform::resourceTable(slot->Module);
    command.ShowCaptions = FShowCaptions;
    UI->AddProcessCommand(command);
}

const TPlugInSlot* TPlugInManager::UsedSlot(int Slot) const {
    if (Slot < 1 || Slot > FCount) return nullptr;
    const TPlugInSlot& slot = FSlots[Slot - 1];
    // A slot is in use only when it has both a module and an entry.
    return slot.Module && slot.Entry ? &slot : nullptr;
}

void TPlugInManager::PlugInClick(int Slot) { RunProcess(Slot); }

// Before-hook, entry, after-hook; false when the before-hook cancelled.
bool TPlugInManager::RunProcess(int Slot) {
    const TPlugInSlot* slot = UsedSlot(Slot);
    // An unknown slot counts as not cancelled and does nothing.
    if (!slot) return true;
    if (FBeforeProcess) {
        int32_t cancel = 0;
        FBeforeProcess(cancel, slot->Info);
        if (cancel != 0) return false;
    }
    // Remembered before the call, so RepeatLastFilter reruns this slot even when the plug-in
    // fails.
    FLastFilter = {textOf(slot->Info.MenuCaption.view()), Slot};
    // An exception out of the plug-in would otherwise leave the record's Result at the 0 the host wrote before the
    // call, and the command would count as done.
    if (callPlugInEntry(slot->Entry, pmExecute, FProcessRec, FProcessRecSize, &FLastResult)) {
        // Any exception counts as failure: the host result becomes 1 and a record that exists
        // reads prFailed.
        FLastResult = 1;
        if (FProcessRec) FProcessRec->Result = prFailed;
    }
    if (FAfterProcess) FAfterProcess(FLastResult, FProcessRec, FProcessRecSize);
    return true;
}

// Before any run Slot is 0, which UsedSlot rejects, so nothing runs and the result is true.
bool TPlugInManager::RepeatLastFilter() { return RunProcess(FLastFilter.Slot); }

bool TPlugInManager::GetLastFilterInfo(TLastFilterInfo& Info) const {
    Info = FLastFilter;
    return true;
}

void TPlugInManager::AboutClick(int Slot) {
    FLastResult = 0;
    const TPlugInSlot* slot = UsedSlot(Slot);
    // The about record goes with the fixed interface size; the result comes only from the plug-in.
    if (slot) callPlugInEntry(slot->Entry, pmAbout, &FAboutRec, kInterfaceRecordSize, &FLastResult);
}

void TPlugInManager::CallFileEntry(const TPlugInSlot& Slot, THostPluginInterfaceRecord& Rec) {
    // Preset to 1 so that success requires the plug-in to write 0; an exception also ends as 1.
    FLastResult = 1;
    if (callPlugInEntry(Slot.Entry, pmExecute, &Rec, 0, &FLastResult)) FLastResult = 1;
}

bool TPlugInManager::OpenFile(const QString& FileName, THostPluginInterfaceRecord& Rec) {
    FLastResult = 1;
    FLastFileSlot = 0;
    const QString ext = FileExtension(FileName);
    for (int index : FOpenList) {
        const TPlugInSlot* slot = UsedSlot(index);
        // The 0 that ends the list stops the search. Only the first slot whose masks hold the
        // extension is tried, and its result alone decides.
        if (!slot) break;
        if (!MasksHoldExtension(textOf(slot->Info.ExtensionMasks.view()), ext)) continue;
        FLastFileSlot = index;
        CallFileEntry(*slot, Rec);
        return FLastResult == 0;
    }
    return false;
}

bool TPlugInManager::SaveFile(const QString& FileName, const QString& Filter, THostPluginInterfaceRecord& Rec) {
    FLastResult = 1;
    FLastFileSlot = 0;
    const QString ext = FileExtension(FileName);
    const QString chosen = FirstFilterField(Filter);
    for (int index : FSaveList) {
        const TPlugInSlot* slot = UsedSlot(index);
        if (!slot) break;
        if (!MasksHoldExtension(textOf(slot->Info.ExtensionMasks.view()), ext)) continue;
        // When the chosen filter has a description, only slots with that description, compared
        // without case, are tried. Unlike OpenFile, a failing slot lets the next matching one try.
        if (!chosen.isEmpty() &&
            textOf(slot->Info.FileTypeDescription.view()).compare(chosen, Qt::CaseInsensitive) != 0)
            continue;
        FLastFileSlot = index;
        CallFileEntry(*slot, Rec);
        if (FLastResult == 0) return true;
    }
    return false;
}

void TPlugInManager::DisplayToolButtonName(bool Value) {
    // Remembered for tool bars made later, through PlugInCommandUI::ShowCaptions.
    FShowCaptions = Value;
    if (FUI) FUI->ShowToolButtonCaptions(Value);
}

void TPlugInManager::SetProcessData(THostPluginInterfaceRecord* Rec, int32_t Size) {
    // Every later RunProcess and RepeatLastFilter passes this record until it is replaced or Clear
    // resets it to null.
    FProcessRec = Rec;
    FProcessRecSize = Size;
}

} // namespace velmor
