// A plug-in on the SDK whose handlers misbehave on request, so that the entry rules and the exception barrier are
// seen through the real loader. Entry 1 behaves by the document's WaveIndex (see kBehaviour); entry 2 throws from
// every handler; entry 3 reports its own file as its about name.
#include "OwnModule.h"
#include "PlugInEntry.h"
#include "PluginExports.h"

#include <new>
#include <stdexcept>

namespace {

using velmor::sdk::EntryHandlers;
using velmor::sdk::ExecuteCall;

// Entry 1's execute, chosen by the document's WaveIndex.
int32_t behave(ExecuteCall& call) {
    if (!call.wave) return 9;
    switch (call.wave->WaveIndex) {
    case 1:
        throw std::runtime_error("kernel failed");
    case 2:
        throw std::bad_alloc();
    case 3:
        throw 42;
    case 4:
        return prCancelled;
    default:
        call.wave->DataLength = uint32_t(call.size);
        return prOK;
    }
}

void answer(int32_t msg, void*, int32_t size, int32_t* result) {
    if (msg == 100) throw std::logic_error("unknown message");
    *result = size;
}

void describeFirst(TPluginInfoRecord& info) {
    info.Flags = pfProcess;
    info.MenuCaption = "SDK";
}

[[noreturn]] void fail() { throw std::runtime_error("handler failed"); }

constexpr EntryHandlers kBehaves{.describe = describeFirst, .execute = behave, .message = answer};
constexpr EntryHandlers kThrows{.describe = [](TPluginInfoRecord&) { fail(); },
                                .initialize = []() -> int32_t { throw 7; },
                                .about = [](THostProcAboutData&) { fail(); },
                                .execute = [](ExecuteCall&) -> int32_t { fail(); },
                                .message = [](int32_t, void*, int32_t, int32_t*) { fail(); }};
constexpr EntryHandlers kOwnFile{
    .about = [](THostProcAboutData& about) { about.AboutName = velmor::sdk::ownModulePath(); }};

} // namespace

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(3))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<kBehaves>, velmor::sdk::entry<kThrows>, velmor::sdk::entry<kOwnFile>)
