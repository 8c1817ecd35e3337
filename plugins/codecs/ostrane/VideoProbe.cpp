/*
 * Probes a video file by prerolling a pipeline that holds only uridecodebin to PAUSED. Its
 * pad-added and unknown-type callbacks may fire on GStreamer's threads and record what they see
 * into a ProbeState shared with the caller under its mutex. The caller waits on the bus for the
 * preroll or an error within the time limit, queries the duration, then tears the pipeline down
 * and copies the result out under the same lock.
 */
#include "VideoProbe.h"

#include <gst/gst.h>

#include <mutex>

namespace velmor::ostrane {

namespace {

// Filled by the callbacks while ProbeVideoFile waits, and read by it at the end; the mutex guards
// every access.
struct ProbeState {
    std::mutex lock;
    TVideoProbe result;
};

// Links each new pad to its own unsynced fakesink so every stream has somewhere to preroll, then
// records the pad's caps.
void onPadAdded(GstElement* decodebin, GstPad* pad, gpointer data) {
    auto* state = static_cast<ProbeState*>(data);
    GstElement* bin = GST_ELEMENT(gst_element_get_parent(decodebin));
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (bin && sink) {
        g_object_set(sink, "sync", FALSE, nullptr);
        gst_bin_add(GST_BIN(bin), sink);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
        gst_element_sync_state_with_parent(sink);
    }
    if (bin) gst_object_unref(bin);

    GstCaps* caps = gst_pad_get_current_caps(pad);
    // A pad without negotiated caps yet is asked for the caps it could give.
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    if (!caps) return;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const gchar* name = s ? gst_structure_get_name(s) : "";
    std::lock_guard guard(state->lock);
    // Only the first raw audio pad is recorded; later audio tracks keep the first one's format,
    // rate and channels.
    if (g_str_equal(name, "audio/x-raw") && !state->result.HasAudio) {
        state->result.HasAudio = true;
        if (const gchar* format = gst_structure_get_string(s, "format")) state->result.AudioFormat = format;
        gst_structure_get_int(s, "rate", &state->result.Rate);
        gst_structure_get_int(s, "channels", &state->result.Channels);
    } else if (g_str_equal(name, "video/x-raw")) {
        state->result.HasVideo = true;
    }
    gst_caps_unref(caps);
}

// A stream without a decoder here; for a sound track that means no sound to extract.
void onUnknownType(GstElement*, GstPad*, GstCaps* caps, gpointer data) {
    auto* state = static_cast<ProbeState*>(data);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    if (s && g_str_has_prefix(gst_structure_get_name(s), "audio/")) {
        std::lock_guard guard(state->lock);
        state->result.AudioDecoderMissing = true;
    }
}

} // namespace

TVideoProbe ProbeVideoFile(const std::string& path, int timeLimitMs) {
    // Without GStreamer the default probe is returned: unreadable, with an empty error.
    if (!gst_init_check(nullptr, nullptr, nullptr)) return {};
    ProbeState state;
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        state.result.Error = error ? error->message : "bad file name";
        g_clear_error(&error);
        return state.result;
    }
    GstElement* pipeline = gst_pipeline_new("probe");
    GstElement* source = gst_element_factory_make("uridecodebin", nullptr);
    if (!pipeline || !source) {
        g_free(uri);
        if (pipeline) gst_object_unref(pipeline);
        if (source) gst_object_unref(source);
        state.result.Error = "uridecodebin is missing";
        return state.result;
    }
    g_object_set(source, "uri", uri, nullptr);
    g_free(uri);
    gst_bin_add(GST_BIN(pipeline), source);
    g_signal_connect(source, "pad-added", G_CALLBACK(onPadAdded), &state);
    g_signal_connect(source, "unknown-type", G_CALLBACK(onUnknownType), &state);

    GstBus* bus = gst_element_get_bus(pipeline);
    bool prerolled = false;
    std::string message;
    // A refused state change posts its error on the bus, where it is read like any other.
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    {
        // Example: the default 30000 ms becomes 30000 * GST_MSECOND nanoseconds; without either
        // message by then, the file counts as unreadable.
        const GstClockTime limit = GstClockTime(timeLimitMs) * GST_MSECOND;
        const auto types = GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
        if (GstMessage* msg = gst_bus_timed_pop_filtered(bus, limit, types)) {
            if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ASYNC_DONE) {
                prerolled = true;
            } else {
                GError* err = nullptr;
                gst_message_parse_error(msg, &err, nullptr);
                message = err ? err->message : "error";
                g_clear_error(&err);
            }
            gst_message_unref(msg);
        } else {
            message = "the file did not preroll in time";
        }
    }
    gint64 duration = -1;
    // A failed query keeps -1, the probe's mark for an unknown duration.
    if (prerolled && !gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration)) duration = -1;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);

    // The lock is taken even after the pipeline is gone so the copy follows every callback write.
    std::lock_guard guard(state.lock);
    TVideoProbe result = state.result;
    result.Readable = prerolled;
    result.DurationNs = duration;
    result.Error = message;
    return result;
}

} // namespace velmor::ostrane
