#include "PulseLibrary.h"

#include "SystemLibrary.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace velmor::platform::mixer {

namespace {

template <typename F> bool bind(SystemLibrary& library, F& f, const char* name) {
    f = reinterpret_cast<F>(library.symbol(name));
    return f != nullptr;
}

std::unique_ptr<PulseLibrary> load(const std::string& soname) {
    SystemLibrary library; // the handle is dropped, not closed: the library stays loaded
    auto pa = std::make_unique<PulseLibrary>();
    const bool ok =
        library.open(soname) && bind(library, pa->threaded_mainloop_new, "pa_threaded_mainloop_new") &&
        bind(library, pa->threaded_mainloop_free, "pa_threaded_mainloop_free") &&
        bind(library, pa->threaded_mainloop_start, "pa_threaded_mainloop_start") &&
        bind(library, pa->threaded_mainloop_stop, "pa_threaded_mainloop_stop") &&
        bind(library, pa->threaded_mainloop_lock, "pa_threaded_mainloop_lock") &&
        bind(library, pa->threaded_mainloop_unlock, "pa_threaded_mainloop_unlock") &&
        bind(library, pa->threaded_mainloop_wait, "pa_threaded_mainloop_wait") &&
        bind(library, pa->threaded_mainloop_signal, "pa_threaded_mainloop_signal") &&
        bind(library, pa->threaded_mainloop_get_api, "pa_threaded_mainloop_get_api") &&
        bind(library, pa->context_new, "pa_context_new") && bind(library, pa->context_unref, "pa_context_unref") &&
        bind(library, pa->context_connect, "pa_context_connect") &&
        bind(library, pa->context_disconnect, "pa_context_disconnect") &&
        bind(library, pa->context_get_state, "pa_context_get_state") &&
        bind(library, pa->context_set_state_callback, "pa_context_set_state_callback") &&
        bind(library, pa->context_set_subscribe_callback, "pa_context_set_subscribe_callback") &&
        bind(library, pa->context_subscribe, "pa_context_subscribe") &&
        bind(library, pa->context_get_server_info, "pa_context_get_server_info") &&
        bind(library, pa->context_get_sink_info_list, "pa_context_get_sink_info_list") &&
        bind(library, pa->context_get_source_info_list, "pa_context_get_source_info_list") &&
        bind(library, pa->context_get_sink_info_by_index, "pa_context_get_sink_info_by_index") &&
        bind(library, pa->context_get_source_info_by_index, "pa_context_get_source_info_by_index") &&
        bind(library, pa->context_set_sink_volume_by_index, "pa_context_set_sink_volume_by_index") &&
        bind(library, pa->context_set_source_volume_by_index, "pa_context_set_source_volume_by_index") &&
        bind(library, pa->context_set_default_source, "pa_context_set_default_source") &&
        bind(library, pa->operation_get_state, "pa_operation_get_state") &&
        bind(library, pa->operation_unref, "pa_operation_unref") && bind(library, pa->cvolume_avg, "pa_cvolume_avg") &&
        bind(library, pa->cvolume_set, "pa_cvolume_set");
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
    const auto [it, first] = loaded.try_emplace(soname);
    if (first) it->second = load(soname);
    return it->second.get();
}

} // namespace velmor::platform::mixer
