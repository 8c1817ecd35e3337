#pragma once
// The libpulse functions the sound-server mixer calls, loaded by their soname on the first use so that the program
// does not link libpulse and its twenty dependencies at every start. The table is loaded once per process and kept:
// libpulse starts threads, so it is never unloaded. When the library or one of the functions is missing, the answer
// is nullptr (never a partial table), once one line on stderr names the library and why, and every later call gives
// the same answer.

#include <pulse/pulseaudio.h>

#include <string>

namespace velmor::platform::mixer {

struct PulseLibrary {
    decltype(&pa_threaded_mainloop_new) threaded_mainloop_new;
    decltype(&pa_threaded_mainloop_free) threaded_mainloop_free;
    decltype(&pa_threaded_mainloop_start) threaded_mainloop_start;
    decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop;
    decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock;
    decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
    decltype(&pa_threaded_mainloop_wait) threaded_mainloop_wait;
    decltype(&pa_threaded_mainloop_signal) threaded_mainloop_signal;
    decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api;
    decltype(&pa_context_new) context_new;
    decltype(&pa_context_unref) context_unref;
    decltype(&pa_context_connect) context_connect;
    decltype(&pa_context_disconnect) context_disconnect;
    decltype(&pa_context_get_state) context_get_state;
    decltype(&pa_context_set_state_callback) context_set_state_callback;
    decltype(&pa_context_set_subscribe_callback) context_set_subscribe_callback;
    decltype(&pa_context_subscribe) context_subscribe;
    decltype(&pa_context_get_server_info) context_get_server_info;
    decltype(&pa_context_get_sink_info_list) context_get_sink_info_list;
    decltype(&pa_context_get_source_info_list) context_get_source_info_list;
    decltype(&pa_context_get_sink_info_by_index) context_get_sink_info_by_index;
    decltype(&pa_context_get_source_info_by_index) context_get_source_info_by_index;
    decltype(&pa_context_set_sink_volume_by_index) context_set_sink_volume_by_index;
    decltype(&pa_context_set_source_volume_by_index) context_set_source_volume_by_index;
    decltype(&pa_context_set_default_source) context_set_default_source;
    decltype(&pa_operation_get_state) operation_get_state;
    decltype(&pa_operation_unref) operation_unref;
    decltype(&pa_cvolume_avg) cvolume_avg;
    decltype(&pa_cvolume_set) cvolume_set;
};

// The table of the library with this soname; nullptr when it is not available. Thread-safe.
const PulseLibrary* LoadPulseLibrary(const std::string& soname = "libpulse.so.0");

} // namespace velmor::platform::mixer
