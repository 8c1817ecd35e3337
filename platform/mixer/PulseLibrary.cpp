/*
 * Resolves libpulse's functions by name from a shared library opened at run time and keeps one
 * table per soname for the whole process. load fills every member through bind and reports a
 * failure once on stderr. LoadPulseLibrary remembers a failed name as nullptr, so that name is
 * never tried again.
 */
#include "PulseLibrary.h"

#include "SystemLibrary.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace velmor::platform::mixer {

namespace {

// Casts the raw symbol address to the member's own function-pointer type; a missing name leaves
// the member null and answers false.
template <typename F> bool bind(SystemLibrary& library, F& f, const char* name) {
    f = reinterpret_cast<F>(library.symbol(name));
    return f != nullptr;
}

std::unique_ptr<PulseLibrary> load(const std::string& soname) {
    SystemLibrary library; // the handle is dropped, not closed: the library stays loaded
    auto pa = std::make_unique<PulseLibrary>();
    // Each function under its member's name, with libpulse's prefix.
#define VELMOR_PULSE_BIND(name) bind(library, pa->name, "pa_" #name)
    // The && chain stops at the first missing piece, and the partly filled table is then dropped
    // together with pa.
    const bool ok =
        library.open(soname) && VELMOR_PULSE_BIND(threaded_mainloop_new) && VELMOR_PULSE_BIND(threaded_mainloop_free) &&
        VELMOR_PULSE_BIND(threaded_mainloop_start) && VELMOR_PULSE_BIND(threaded_mainloop_stop) &&
        VELMOR_PULSE_BIND(threaded_mainloop_lock) && VELMOR_PULSE_BIND(threaded_mainloop_unlock) &&
        VELMOR_PULSE_BIND(threaded_mainloop_wait) && VELMOR_PULSE_BIND(threaded_mainloop_signal) &&
        VELMOR_PULSE_BIND(threaded_mainloop_get_api) && VELMOR_PULSE_BIND(context_new) &&
        VELMOR_PULSE_BIND(context_unref) && VELMOR_PULSE_BIND(context_connect) &&
        VELMOR_PULSE_BIND(context_disconnect) && VELMOR_PULSE_BIND(context_get_state) &&
        VELMOR_PULSE_BIND(context_set_state_callback) && VELMOR_PULSE_BIND(context_set_subscribe_callback) &&
        VELMOR_PULSE_BIND(context_subscribe) && VELMOR_PULSE_BIND(context_get_server_info) &&
        VELMOR_PULSE_BIND(context_get_sink_info_list) && VELMOR_PULSE_BIND(context_get_source_info_list) &&
        VELMOR_PULSE_BIND(context_get_sink_info_by_index) && VELMOR_PULSE_BIND(context_get_source_info_by_index) &&
        VELMOR_PULSE_BIND(context_set_sink_volume_by_index) && VELMOR_PULSE_BIND(context_set_source_volume_by_index) &&
        VELMOR_PULSE_BIND(context_set_default_source) && VELMOR_PULSE_BIND(operation_get_state) &&
        VELMOR_PULSE_BIND(operation_unref) && VELMOR_PULSE_BIND(cvolume_avg) && VELMOR_PULSE_BIND(cvolume_set);
#undef VELMOR_PULSE_BIND
    if (ok) return pa;
    std::fprintf(stderr, "velmor: %s is not available, the sound server's mixer is off: %s\n", soname.c_str(),
                 library.error().c_str());
    return nullptr;
}

} // namespace

const PulseLibrary* LoadPulseLibrary(const std::string& soname) {
    static std::mutex mutex;
    // nullptr for a name that failed; never destroyed, as a mixer may still be closed during exit
    static auto& loaded = *new std::map<std::string, std::unique_ptr<PulseLibrary>>;
    std::lock_guard<std::mutex> guard(mutex);
    // try_emplace inserts an empty entry only on the first request for a name, and load fills it
    // while the mutex is still held. Concurrent first calls therefore load once, and later calls
    // reuse the stored result, null included.
    const auto [it, first] = loaded.try_emplace(soname);
    if (first) it->second = load(soname);
    return it->second.get();
}

} // namespace velmor::platform::mixer
