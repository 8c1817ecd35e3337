// StartGstDecoding: Kestrin.so from the program folder through the module layer, with the plug-ins' trust check.
#include "GstDecodeEngine.h"

#include "FileTrust.h"
#include "Module.h"

#include <gst/gst.h>

#include <mutex>

namespace velmor::codecs {

namespace {

constexpr int32_t kRegisterDumpSinkOrdinal = 3;

bool trusted(const std::string& path) { return platform::checkTrust(path) == platform::Trust::Trusted; }

// The library itself stays loaded (its element type lives as long as the process); the handle goes with this
// plug-in.
struct KestrinLibrary {
    platform::Module* module = nullptr;
    bool registered = false;
    ~KestrinLibrary() {
        if (module) platform::freeLibrary(module);
    }
};

} // namespace

bool StartGstDecoding(const std::string& programFolder, std::string& error) {
    static std::mutex lock;
    static KestrinLibrary kestrin;
    const std::lock_guard guard(lock);
    if (kestrin.registered) return true;

    const std::string file = programFolder + "/Kestrin.so";
    if (!kestrin.module) {
        if (!trusted(programFolder) || !trusted(file)) {
            error = "Kestrin.so is missing or may be changed by other users: " + file;
            return false;
        }
        kestrin.module = platform::loadLibrary(file);
        if (!kestrin.module) {
            error = "Kestrin.so cannot be loaded: " + file;
            return false;
        }
    }
    const TPluginEntryProc entry = platform::getProcByOrdinal(kestrin.module, kRegisterDumpSinkOrdinal);
    int32_t result = -1;
    if (entry) entry(kRegisterDumpSinkOrdinal, nullptr, 0, &result);
    if (result != 0) {
        error = "GStreamer or its dump sink cannot be started (Kestrin.so answered " + std::to_string(result) + ")";
        return false;
    }
    GError* gstError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gstError)) {
        error = gstError ? gstError->message : "GStreamer cannot be started";
        if (gstError) g_error_free(gstError);
        return false;
    }
    kestrin.registered = true;
    return true;
}

} // namespace velmor::codecs
