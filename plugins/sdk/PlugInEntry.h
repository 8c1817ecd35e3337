#pragma once
// The entry dispatch every plug-in library uses: each ordinal's extern "C" entry is made from a table of handlers,
// so that the four messages of the contract are answered the same way in every library and a library writes only
// what its entries do.
//
// Rules, for an entry made by entry<Handlers>:
// - pmGetInfo: Instance (the library's resource table) and InfoVersion 1 are set, then describe() fills the rest.
// - pmInitialize: initialize() when given, else 0.
// - pmAbout: a record of another interface version is left untouched (Result 1). A record of this version that is
//   no about record (kind, data or host callback missing) gets Result 0 and nothing is shown. Otherwise about()
//   fills the texts and the host shows them through hsShowAbout, whose answer lands in the record's Result.
// - pmExecute: a record of another version is left untouched (Result 1); one of another data kind gets
//   prUnsupportedKind. Otherwise execute() runs and its code becomes the record's Result; the entry's Result is 0
//   for prOK and 1 for anything else.
// - Any other message goes to message() when given; without it Result is left as the host set it.
// The exception barrier: no C++ exception leaves an entry. One thrown by a handler gives the entry's Result 1 and,
// for pmExecute, the record's failure code: prOutOfMemory for an open that ran out of memory, otherwise 1
// (prFailed, prOpenFailed and prSaveFailed alike).

#include "VelmorPlugInCommon.h"

#include <cstdint>

namespace velmor::sdk {

// One pmExecute call as a handler sees it.
struct ExecuteCall {
    THostPluginInterfaceRecord& rec;
    TWaveObjectInfoAndData* wave; // rec.Data: nil when the host sent no document
    int32_t size;                 // the entry's Size argument
};

// What one entry does; members left empty take the rules above.
struct EntryHandlers {
    void (*describe)(TPluginInfoRecord& info) = nullptr;
    int32_t (*initialize)() = nullptr;
    void (*about)(THostProcAboutData& about) = nullptr;
    int32_t (*execute)(ExecuteCall& call) = nullptr;
    void (*message)(int32_t msg, void* data, int32_t size, int32_t* result) = nullptr;
    // pmExecute, before the data kind is looked at: a code other than prOK ends the call with it (the codec
    // libraries check their outside tools first).
    int32_t (*precheck)(THostPluginInterfaceRecord& rec) = nullptr;
};

void dispatchEntry(const EntryHandlers& handlers, int32_t msg, void* data, int32_t size, int32_t* result) noexcept;

// The entry for one ordinal: VLM_PLUGIN_ENTRIES(velmor::sdk::entry<kFirst>, velmor::sdk::entry<kSecond>).
template <const EntryHandlers& Handlers> void entry(int32_t msg, void* data, int32_t size, int32_t* result) noexcept {
    dispatchEntry(Handlers, msg, data, size, result);
}

} // namespace velmor::sdk
