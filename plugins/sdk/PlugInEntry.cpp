/*
 * Answers the contract's messages for any handler table and keeps every exception inside the
 * entry. dispatchEntry routes by message. describe, about and execute fill the fixed parts and
 * call the table's handler, and execute turns the handler's outcome or exception into the record's
 * Result and the entry's 0 or 1.
 */
#include "PlugInEntry.h"

#include "PluginExports.h"

#include <new>

namespace velmor::sdk {

namespace {

void describe(const EntryHandlers& handlers, TPluginInfoRecord& info) {
    // These are set before the handler runs, so describe() can still change them.
    info.Instance = &VelmorResources;
    info.InfoVersion = 1;
    if (handlers.describe) handlers.describe(info);
}

int32_t about(const EntryHandlers& handlers, THostPluginInterfaceRecord& rec) {
    // A record of another version returns before Result is touched.
    if (rec.Version != kInterfaceVersion) return 1;
    if (!rec.HostCallback || rec.DataKind != pkAboutData || !rec.Data) {
        rec.Result = 0;
        return 0;
    }
    if (handlers.about) {
        handlers.about(*static_cast<THostProcAboutData*>(rec.Data));
        // DataSize tells the host how much lies at Data; the host's answer lands in rec.Result.
        rec.DataSize = kAboutDataSize;
        rec.HostCallback(rec.Context, hsShowAbout, &rec.Data, &rec.DataSize, &rec.Result);
    }
    return 0;
}

int32_t execute(const EntryHandlers& handlers, THostPluginInterfaceRecord& rec, int32_t size) {
    if (rec.Version != kInterfaceVersion) return 1;
    int32_t code = prUnsupportedKind;
    if (handlers.precheck) {
        try {
            code = handlers.precheck(rec);
        } catch (...) { code = prFailed; }
        if (code != prOK) {
            rec.Result = code;
            return 1;
        }
        // A passed precheck resets code, so a record of another data kind still ends with
        // prUnsupportedKind.
        code = prUnsupportedKind;
    }
    if (rec.DataKind == pkWaveObject) {
        try {
            ExecuteCall call{rec, static_cast<TWaveObjectInfoAndData*>(rec.Data), size};
            code = handlers.execute ? handlers.execute(call) : prFailed;
        } catch (const std::bad_alloc&) { code = rec.Operation == poOpen ? prOutOfMemory : prFailed; } catch (...) {
            code = prFailed;
        }
    }
    rec.Result = code;
    return code == prOK ? 0 : 1;
}

} // namespace

void dispatchEntry(const EntryHandlers& handlers, int32_t msg, void* data, int32_t size, int32_t* result) noexcept {
    int32_t ignored = 0;
    // With a nil result pointer the answer goes to a local, so every branch can write it.
    int32_t& answer = result ? *result : ignored;
    try {
        switch (msg) {
        case pmGetInfo:
            if (!data) {
                answer = 1;
                break;
            }
            describe(handlers, *static_cast<TPluginInfoRecord*>(data));
            answer = 0;
            break;
        case pmInitialize:
            answer = handlers.initialize ? handlers.initialize() : 0;
            break;
        case pmAbout:
            answer = data ? about(handlers, *static_cast<THostPluginInterfaceRecord*>(data)) : 1;
            break;
        case pmExecute:
            answer = data ? execute(handlers, *static_cast<THostPluginInterfaceRecord*>(data), size) : 1;
            break;
        default:
            if (handlers.message) handlers.message(msg, data, size, &answer);
            break;
        }
    } catch (...) { answer = 1; }
}

} // namespace velmor::sdk
