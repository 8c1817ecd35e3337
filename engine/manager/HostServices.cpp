#include "HostServices.h"

#include "HostAbout.h"
#include "TWaveObjectManager.h"

#include <QCoreApplication>

#include <cstdlib>

namespace velmor {

namespace {

// The record a service names: *Data, nil when the plug-in passed none.
template <typename Record> Record* record(void** Data) {
    return Data ? static_cast<Record*>(*Data) : nullptr;
}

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

void readBlock(TWaveObjectManager& manager, void** Data, int32_t* Result) {
    const auto* rec = record<TWaveBlockRecord>(Data);
    if (!rec) return;
    TWaveObject* wave = manager.Wave(rec->WaveIndex);
    if (!wave) return;
    *Result = wave->ReadBlock(rec->Position, rec->Buffer) ? 0 : 1;
}

void notifyFileExtraInformation(TWaveObjectManager& manager, void** Data) {
    const auto* rec = record<TNotifyFileExtraInformationRecord>(Data);
    if (!rec) return;
    if (TWaveObject* wave = manager.Wave(rec->WaveIndex)) wave->FDescription = rec->Text.str();
}

void processMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void dispatch(TWaveObjectManager& manager, int32_t Service, void** Data, int32_t* Size, int32_t* Result) {
    switch (Service) {
    case hsGetMem:
        getMem(Data, Size, Result);
        break;
    case hsFreeMem:
        if (Data) std::free(*Data);
        break;
    case hsReallocMem:
        reallocMem(Data, Size, Result);
        break;
    case hsShowAbout:
        if (Data) AnswerShowAbout(*Data);
        break;
    case hsReadBlock:
        readBlock(manager, Data, Result);
        break;
    case hsNotifyFileExtraInformation:
        notifyFileExtraInformation(manager, Data);
        break;
    case hsProcessMessages:
        processMessages();
        break;
    default:
        break;
    }
}

} // namespace

} // namespace velmor

extern "C" void DispatchHostService(void* Context, int32_t Service, void** Data, int32_t* Size, int32_t* Result) {
    int32_t unused = 0;
    if (!Result) Result = &unused;
    *Result = 0;
    if (!Context) return;
    try {
        velmor::dispatch(*static_cast<velmor::TWaveObjectManager*>(Context), Service, Data, Size, Result);
    } catch (...) {
        // Nothing may unwind into plug-in code.
        *Result = 1;
    }
}
