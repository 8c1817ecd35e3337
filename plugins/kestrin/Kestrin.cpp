// Kestrin.so beside the program: the dump sink the decoding plug-ins write their PCM through, and the check that
// this machine can decode at all. Entries by ordinal: 1 DllRegisterServer (0 when GStreamer starts and every factory
// the decoding needs is there, else negative), 2 DllUnregisterServer (nothing is kept outside the process: 0), 3
// registers "kestrindump" in this process (0, else negative). Ordinal 1 takes, for tests, another list of factory
// names as its data (names separated by ","; size the text's length). Each entry catches everything.
//
// The library is linked to stay loaded once loaded: GStreamer keeps the element's type for the life of the process.

#include "KestrinDump.h"
#include "PluginExports.h"

#include <gst/gst.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kNoGstreamer = -1;
constexpr int32_t kFactoryMissing = -2;
constexpr int32_t kNotRegistered = -3;
constexpr int32_t kFailure = -4;

// What a decode builds its pipelines from, and an MPEG audio parser and decoder.
const char* const kNeededFactories = "uridecodebin,decodebin,audioconvert,audioresample,capsfilter,volume,fakesink,"
                                     "mpegaudioparse,mpg123audiodec";

bool startGstreamer() {
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error) == TRUE;
    if (error) g_error_free(error);
    return ok;
}

std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) out.push_back(name);
    return out;
}

void registerServer(int32_t, void* data, int32_t size, int32_t* result) noexcept {
    try {
        if (!startGstreamer()) {
            *result = kNoGstreamer;
            return;
        }
        const std::string list = data && size > 0 ? std::string(static_cast<const char*>(data), size_t(size))
                                                  : std::string(kNeededFactories);
        for (const std::string& name : names(list)) {
            GstElementFactory* factory = gst_element_factory_find(name.c_str());
            if (!factory) {
                *result = kFactoryMissing;
                return;
            }
            gst_object_unref(factory);
        }
        *result = 0;
    } catch (...) { *result = kFailure; }
}

void unregisterServer(int32_t, void*, int32_t, int32_t* result) noexcept { *result = 0; }

void registerDumpSink(int32_t, void*, int32_t, int32_t* result) noexcept {
    try {
        if (!startGstreamer()) {
            *result = kNoGstreamer;
            return;
        }
        *result = velmor::kestrin::RegisterKestrinDump() ? 0 : kNotRegistered;
    } catch (...) { *result = kFailure; }
}

} // namespace

VLM_PLUGIN_RESOURCES({8000, "Kestrin"})
VLM_PLUGIN_ENTRIES(registerServer, unregisterServer, registerDumpSink)
