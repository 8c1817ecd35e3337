/*
 * Carries out host services for plug-ins. DispatchHostService sets Result to 0, treats Context as
 * the document manager, and passes Service to dispatch, which switches to one helper per service.
 * A record service reads its record through Data. It works on the document the record's WaveIndex
 * names, or on the active one, and writes 1 into Result only when the host refuses the data. A
 * missing record or document is simply ignored and leaves Result at 0. Memory services use malloc,
 * realloc and free, the same allocator the data-change services use to free a document's replaced
 * block.
 */
#include "HostServices.h"

#include "CriticalSections.h"
#include "File.h"
#include "FileStatus.h"
#include "HostAbout.h"
#include "Prompts.h"
#include "TWaveEditor.h"
#include "TWaveObjectManager.h"
#include "TWavePreview.h"
#include "TempFileNameGen.h"

#include <QCoreApplication>

#include <cstdlib>

namespace velmor {

namespace {

// The record a service names: *Data, nil when the plug-in passed none.
template <typename Record> Record* record(void** Data) { return Data ? static_cast<Record*>(*Data) : nullptr; }

// With no Data or Size, the call is ignored. A size of 0 yields a nil block with success, a
// negative size yields Result 1, and a failed malloc leaves a nil block with Result 1.
void getMem(void** Data, const int32_t* Size, int32_t* Result) {
    if (!Data || !Size) return;
    *Data = nullptr;
    if (*Size < 0) {
        *Result = 1;
    } else if (*Size > 0) {
        *Data = std::malloc(static_cast<size_t>(*Size));
        if (!*Data) *Result = 1;
    }
}

// A size of 0 frees the block and returns nil with Result 0. A nil *Data with a positive size
// works as a fresh allocation, because realloc accepts nil.
void reallocMem(void** Data, const int32_t* Size, int32_t* Result) {
    if (!Data || !Size || *Size < 0) {
        *Result = 1;
        return;
    }
    if (*Size == 0) {
        std::free(*Data);
        *Data = nullptr;
        return;
    }
    // The old block stays valid when the new one cannot be had.
    void* grown = std::realloc(*Data, static_cast<size_t>(*Size));
    if (!grown) {
        *Result = 1;
        return;
    }
    *Data = grown;
}

// Equal strings need no file-system lookup.
bool sameFile(const std::string& a, const std::string& b) { return a == b || platform::sameFile(a, b); }

// Reads or writes at Position through Buffer of the document WaveIndex names; Result is 1 only
// when the document reports failure.
void transferBlock(TWaveObjectManager& manager, void** Data, int32_t* Result, bool write) {
    const auto* rec = record<TWaveBlockRecord>(Data);
    if (!rec) return;
    TWaveObject* wave = manager.Wave(rec->WaveIndex);
    if (!wave) return;
    const bool done =
        write ? wave->WriteBlock(rec->Position, rec->Buffer) : wave->ReadBlock(rec->Position, rec->Buffer);
    *Result = done ? 0 : 1;
}

// Works on the active document, whatever the record holds. SkipUndo takes QueryUndoSize's answer,
// and a missing active document leaves the record untouched.
void queryUndoSize(TWaveObjectManager& manager, void** Data) {
    auto* rec = record<TUndoSizeQueryRecord>(Data);
    if (!rec || manager.NoActiveWave()) return;
    rec->SkipUndo = manager.UndoRedoManager()->QueryUndoSize(manager.GetActiveWave(), rec->UndoSize, rec->RedoSize);
}

// Only a begun undo entry is reported back through UndoStepBegun, which marks the step as begun by
// the running plug-in when that run's document is the active one; a redo entry passes no caption
// and is not reported.
void beginSide(TWaveObjectManager& manager, void** Data, int32_t* Result, bool undo) {
    const auto* rec = record<TUndoRedoInfoRecord>(Data);
    if (!rec || manager.NoActiveWave()) return;
    TUndoRedoManager& store = *manager.UndoRedoManager();
    const int32_t n = manager.GetActiveWave();
    const bool begun =
        undo ? store.BeginUndoEntry(n, rec->Mode, rec->Caption.view(), rec->Header, rec->DataSize, rec->HeaderSize)
             : store.BeginRedoEntry(n, rec->Mode, rec->Header, rec->DataSize, rec->HeaderSize);
    if (!begun) {
        *Result = 1;
        return;
    }
    if (undo) manager.UndoStepBegun(n);
}

void writeSideData(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    const auto* rec = record<TUndoRedoBlockRecord>(Data);
    if (!rec || manager.NoActiveWave()) return;
    // Both sides append to the side begun last.
    if (!manager.UndoRedoManager()->AppendUndoData(manager.GetActiveWave(), rec->Buffer, rec->Length)) *Result = 1;
}

// A temporary editor on the record's document, with no clip, copies Length frames from Start into
// the side begun last.
void copyWaveToSide(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    const auto* rec = record<TUndoRedoWaveRangeRecord>(Data);
    if (!rec) return;
    TWaveObject* wave = manager.Wave(rec->WaveIndex);
    if (!wave) return;
    TWaveEditor editor(*wave, *manager.UndoRedoManager(), manager.GetPrompts(), nullptr);
    if (!editor.AppendUndoWaveData(rec->Start, rec->Length)) *Result = 1;
}

// Only the data changes: the format, the memory-or-disk mode and the data file name stay as they
// were. If takeData refuses the data, nothing is freed and Result is 1.
void notifyMemoryChange(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    const auto* rec = record<TNotifyWaveMemoryChangeRecord>(Data);
    if (!rec) return;
    TWaveObject* wave = manager.Wave(rec->WaveIndex);
    if (!wave) return;
    uint8_t* old = wave->FData;
    const WaveData data{wave->FInMemory, rec->DataLength, rec->Data, rec->BufferSize, wave->FDataFileName};
    if (!wave->takeData(wave->FFormat, data, FrameCheck::WhenTheFormatFollows)) {
        *Result = 1;
        return;
    }
    // A block handed back unchanged is still the document's.
    if (rec->FreeOldData && old != rec->Data) std::free(old);
}

// All three pointers must be set, and the new format is checked against the data as it stands.
// Only then are the selection and view replaced, brought into range and redrawn.
void notifyRegionAndFormat(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    const auto* rec = record<TNotifyWaveRegionAndFormatRecord>(Data);
    if (!rec) return;
    TWaveObject* wave = manager.Wave(rec->WaveIndex);
    if (!wave) return;
    // The data is reported before the format that goes with it, so the new format must fit the data as it is now.
    if (!rec->Region || !rec->View || !rec->Format || !wave->takeData(*rec->Format, wave->currentData())) {
        *Result = 1;
        return;
    }
    wave->FRegion = *rec->Region;
    wave->FView = *rec->View;
    NormalizeRanges(*wave);
    UpdateViewData(*wave);
}

// FileName gets whatever name MakeTempFileName left, also when it failed and Result is 1.
void getTempFileName(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    auto* rec = record<TGetTempFileNameRecord>(Data);
    if (!rec) return;
    std::string name;
    // Names that would leave the temporary folder are refused there.
    if (!MakeTempFileName(manager.FTempDir, rec->Prefix.str(), rec->Extension.str(), rec->Count, name)) *Result = 1;
    rec->FileName = name;
}

// A nonzero InMemory ignores DataFileName and passes an empty name. The old data file is removed
// only when it existed and is not the new one, and the old block is freed whenever the plug-in
// handed in another one; unlike notifyMemoryChange, there is no flag to keep it.
void notifyDataChange(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    const auto* rec = record<TNotifyWaveDataChangeRecord>(Data);
    if (!rec) return;
    TWaveObject* wave = manager.Wave(rec->WaveIndex);
    if (!wave) return;
    const bool inMemory = rec->InMemory != 0;
    const std::string name = inMemory ? std::string() : rec->DataFileName.str();
    const std::string oldFile = wave->FDataFileName;
    uint8_t* old = wave->FData;
    const WaveData data{inMemory, rec->DataLength, rec->Data, rec->BufferSize, name};
    if (!wave->takeData(wave->FFormat, data, FrameCheck::WhenTheFormatFollows)) {
        *Result = 1;
        return;
    }
    // Neither the file nor the block the document goes on with may go.
    if (!oldFile.empty() && !sameFile(oldFile, name)) platform::RemoveFile(oldFile);
    if (old != rec->Data) std::free(old);
}

// Only sets the description text and never reports failure.
void notifyFileExtraInformation(TWaveObjectManager& manager, void** Data) {
    const auto* rec = record<TNotifyFileExtraInformationRecord>(Data);
    if (!rec) return;
    if (TWaveObject* wave = manager.Wave(rec->WaveIndex)) wave->FDescription = rec->Text.str();
}

// A message with no text shows nothing. Kinds other than error and warning show as information.
void showMessage(TWaveObjectManager& manager, void** Data) {
    const auto* rec = record<TPlugInMessageRecord>(Data);
    if (!rec || rec->Text.empty()) return;
    const PromptIcon icon = rec->Kind == mkError     ? PromptIcon::Error
                            : rec->Kind == mkWarning ? PromptIcon::Warning
                                                     : PromptIcon::Information;
    manager.GetPrompts().message(QString::fromStdString(rec->Caption.str()), QString::fromStdString(rec->Text.str()),
                                 icon);
}

// Data points at a single byte that receives what Create returns.
void createPreview(TWaveObjectManager& manager, void** Data) {
    if (auto* created = record<uint8_t>(Data)) *created = manager.Preview().Create();
}

// A play state outside plsStarting to plsPositionDone leaves the caller's value untouched.
void getPlayState(void** Data) {
    auto* state = record<int32_t>(Data);
    const int32_t now = PlayState.load();
    if (state && now >= plsStarting && now <= plsPositionDone) *state = now;
}

void previewControl(TWaveObjectManager& manager, void** Data) {
    if (auto* rec = record<TPreviewControlRecord>(Data)) manager.Preview().Control(rec->Command, rec->Done);
}

// Without an application object there is no event loop to pump, so the call does nothing.
void processMessages() {
    // Queued calls of worker threads arrive as events too.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Services not listed here do nothing and leave Result at 0.
void dispatch(TWaveObjectManager& manager, int32_t Service, void** Data, int32_t* Size, int32_t* Result) {
    switch (Service) {
    case hsGetMem:
        getMem(Data, Size, Result);
        break;
    case hsFreeMem:
        // The plug-in's block is freed with free, matching getMem and reallocMem.
        if (Data) std::free(*Data);
        break;
    case hsReallocMem:
        reallocMem(Data, Size, Result);
        break;
    case hsShowAbout:
        if (Data) AnswerShowAbout(*Data);
        break;
    case hsReadBlock:
        transferBlock(manager, Data, Result, false);
        break;
    case hsWriteBlock:
        transferBlock(manager, Data, Result, true);
        break;
    case hsQueryUndoSize:
        queryUndoSize(manager, Data);
        break;
    case hsBeginUndo:
        beginSide(manager, Data, Result, true);
        break;
    case hsBeginRedo:
        beginSide(manager, Data, Result, false);
        break;
    case hsWriteUndoData:
    case hsWriteRedoData:
        writeSideData(manager, Data, Result);
        break;
    case hsCopyWaveToUndo:
    case hsCopyWaveToRedo:
        copyWaveToSide(manager, Data, Result);
        break;
    case hsNotifyWaveMemoryChange:
        notifyMemoryChange(manager, Data, Result);
        break;
    case hsNotifyWaveRegionAndFormat:
        notifyRegionAndFormat(manager, Data, Result);
        break;
    case hsGetTempFileName:
        getTempFileName(manager, Data, Result);
        break;
    case hsNotifyWaveDataChange:
        notifyDataChange(manager, Data, Result);
        break;
    case hsPurgeUndo:
        // Purges the active document's undo and redo, whatever Data holds.
        if (!manager.NoActiveWave()) manager.UndoRedoManager()->Purge(manager.GetActiveWave());
        break;
    case hsNotifyFileExtraInformation:
        notifyFileExtraInformation(manager, Data);
        break;
    case hsCreatePreview:
        createPreview(manager, Data);
        break;
    case hsFreePreview:
        manager.Preview().Free();
        break;
    case hsGetPlayState:
        getPlayState(Data);
        break;
    case hsPreviewControl:
        previewControl(manager, Data);
        break;
    case hsProcessMessages:
        processMessages();
        break;
    case hsShowMessage:
        showMessage(manager, Data);
        break;
    default:
        break;
    }
}

} // namespace

} // namespace velmor

// A nil Result is pointed at a local, so that helpers can write into Result without checks.
extern "C" void DispatchHostService(void* Context, int32_t Service, void** Data, int32_t* Size, int32_t* Result) {
    int32_t unused = 0;
    if (!Result) Result = &unused;
    *Result = 0;
    // Without a manager, every service is ignored with Result 0.
    if (!Context) return;
    try {
        velmor::dispatch(*static_cast<velmor::TWaveObjectManager*>(Context), Service, Data, Size, Result);
    } catch (...) {
        // Nothing may unwind into plug-in code.
        *Result = 1;
    }
}
