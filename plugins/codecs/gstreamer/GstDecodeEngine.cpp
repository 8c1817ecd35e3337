/*
 * Builds and runs GStreamer pipelines over one source file, to probe it, decode it into a raw PCM
 * dump file, or preview it on a sound sink. build assembles uridecodebin, audioconvert and
 * audioresample, then either a capsfilter and a dump sink or a volume element and a preview sink;
 * uridecodebin's pad-added and no-more-pads signals then link the first audio stream into that
 * chain and send other streams elsewhere. preroll brings a built pipeline to PAUSED by polling the
 * bus, and Probe, Decode and Preview each build, preroll and then query, run or keep it. Probe and
 * Decode tear their pipeline down before returning, while Preview keeps its pipeline in preview_
 * until Stop, Done, the destructor or a new Decode or Preview. error_, volume_ and decoded_ are
 * shared by all of them.
 */
#include "GstDecodeEngine.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace velmor::codecs {

namespace {

// Both bus waits use this: preroll polls at this interval, and Decode asks the progress handler
// once per poll, about every 50 ms.
constexpr GstClockTime kPollInterval = 50 * GST_MSECOND;
// preroll without pump gives up after this much waiting, which is 200 empty polls of 50 ms; Probe
// and Preview both preroll this way.
constexpr GstClockTime kPreviewStartLimit = 10 * GST_SECOND;
// -10000 hundredths of a decibel is -100 dB; any volume at or below it maps to factor 0 and sets
// mute.
constexpr int32_t kSilent = -10000;

// An empty string tells build that the path could not be turned into a URI.
std::string uriOf(const std::string& path) {
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}

// The element that posted the error is put in front, so the text reads like "source: <message>";
// the debug string is freed unread.
std::string errorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = error ? error->message : "unknown error";
    if (GST_MESSAGE_SRC(message)) text = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " + text;
    if (error) g_error_free(error);
    g_free(debug);
    return text;
}

GstElement* make(const char* factory, const char* name = nullptr) { return gst_element_factory_make(factory, name); }

// The negotiated caps are preferred; before negotiation the pad is queried for what it could
// carry, and only the first structure's name is tested for an "audio/" prefix.
bool isAudio(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    bool audio = false;
    if (caps && gst_caps_get_size(caps) > 0)
        audio = g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps) gst_caps_unref(caps);
    return audio;
}

// Fields missing from the caps stay 0, so Known() is false for them. For "S16LE" the first letter
// is not 'U', giving signed, and atoi of "16LE" gives 16 bits; "U8" gives unsigned and 8; "F32LE"
// gives signed and 32.
GstPcmFormat formatOf(const GstCaps* caps) {
    GstPcmFormat f;
    if (!caps || gst_caps_get_size(caps) == 0) return f;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(s, "rate", &f.Rate);
    gst_structure_get_int(s, "channels", &f.Channels);
    if (const gchar* format = gst_structure_get_string(s, "format")) {
        const std::string name = format;
        f.Signed = name[0] != 'U';
        const size_t digits = name.find_first_of("0123456789");
        if (digits != std::string::npos) f.Bits = std::atoi(name.c_str() + digits);
        if (name.rfind("F", 0) == 0) f.Signed = true;
    }
    return f;
}

// Bytes of one frame (a sample of every channel) in the negotiated caps; 0 when they are no raw audio.
int64_t bytesPerFrame(const GstCaps* caps) {
    // BPF is channels times bytes per sample, so S16LE stereo gives 4 and S16LE mono gives 2.
    GstAudioInfo info;
    if (!caps || !gst_audio_info_from_caps(&info, caps)) return 0;
    return GST_AUDIO_INFO_BPF(&info);
}

// Decode treats an element message of this name, and only when it comes from the dump sink, as the
// end of a limited range.
constexpr const char* kDumpFull = "kestrindump-full";

} // namespace

// Owns the GStreamer pipeline; audioIn, dump and volume point at elements inside its bin and are
// never unreffed on their own once added. The atomics are written through the signal handlers,
// which may run on GStreamer's threads while the caller reads them.
struct GstDecodeEngine::Pipeline {
    GstElement* pipeline = nullptr;
    GstElement* audioIn = nullptr; // first element of the audio chain
    GstElement* dump = nullptr;
    GstElement* volume = nullptr;
    bool decode = false;
    std::string otherSink; // description for other streams ("" : fakesink)
    std::atomic<bool> audioLinked{false};
    std::atomic<bool> videoSeen{false};
    std::atomic<bool> noSound{false}; // every stream was exposed and none was sound
    // Serialises padAdded so that two audio pads appearing together cannot both be linked into the
    // audio chain.
    std::mutex linking;

    // The state goes to NULL before the last reference is dropped, so streaming stops and sinks
    // close their files before the elements are freed.
    ~Pipeline() {
        if (!pipeline) return;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    // gst_element_get_bus returns a new reference; every caller here unrefs it when done.
    GstBus* bus() const { return gst_element_get_bus(pipeline); }

    // An element for a stream the pipeline does not use, or for the pictures of a preview.
    GstElement* otherSinkFor(bool video) {
        if (video && !otherSink.empty()) {
            GError* error = nullptr;
            GstElement* bin = gst_parse_bin_from_description(otherSink.c_str(), TRUE, &error);
            if (error) g_error_free(error);
            if (bin) return bin;
        }
        GstElement* sink = make("fakesink");
        // Decode fakesinks ignore the clock, so unused streams are drained as fast as the decode
        // runs; preview fakesinks keep time with playback. async FALSE keeps a sink added during
        // preroll from holding the pipeline's state change.
        if (sink) g_object_set(sink, "sync", decode ? FALSE : TRUE, "async", FALSE, nullptr);
        return sink;
    }

    // The first audio pad whose link into audioconvert succeeds sets audioLinked. Every other pad,
    // including later audio pads, gets its own sink from otherSinkFor.
    void padAdded(GstPad* pad) {
        const std::lock_guard guard(linking);
        if (isAudio(pad) && !audioLinked) {
            GstPad* in = gst_element_get_static_pad(audioIn, "sink");
            if (gst_pad_link(pad, in) == GST_PAD_LINK_OK) audioLinked = true;
            gst_object_unref(in);
            return;
        }
        // Video is judged from the queried caps, so a video pad counts in videoSeen even when no
        // video sink is set.
        GstCaps* caps = gst_pad_query_caps(pad, nullptr);
        const bool video = caps && gst_caps_get_size(caps) > 0 &&
                           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
        if (caps) gst_caps_unref(caps);
        if (video) videoSeen = true;
        GstElement* sink = otherSinkFor(video);
        if (!sink) return;
        gst_bin_add(GST_BIN(pipeline), sink);
        GstPad* in = gst_element_get_static_pad(sink, "sink");
        if (in) {
            gst_pad_link(pad, in);
            gst_object_unref(in);
        }
        // The pipeline is already moving to PAUSED, so the new sink must be brought to the same
        // state, or its pad would not accept data.
        gst_element_sync_state_with_parent(sink);
    }

    // With no audio pad linked, noSound is set and an error is posted on the bus. That ends
    // preroll's wait as a failure, which Probe then turns into a success without sound.
    void noMorePads() {
        if (audioLinked) return;
        noSound = true;
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE, "the source holds no sound");
        gst_element_post_message(pipeline, gst_message_new_error(GST_OBJECT(pipeline), error, nullptr));
        g_error_free(error);
    }

    // self is the Pipeline given to g_signal_connect in build; the signals cannot outlive it
    // because ~Pipeline stops and frees the pipeline that holds the source.
    static void onPadAdded(GstElement*, GstPad* pad, gpointer self) { static_cast<Pipeline*>(self)->padAdded(pad); }
    static void onNoMorePads(GstElement*, gpointer self) { static_cast<Pipeline*>(self)->noMorePads(); }
};

GstDecodeEngine::GstDecodeEngine() = default;

GstDecodeEngine::~GstDecodeEngine() { Done(); }

void GstDecodeEngine::SetSourceFile(const std::string& path) { source_ = path; }
void GstDecodeEngine::SetDumpFile(const std::string& path) { dump_ = path; }
void GstDecodeEngine::SetOutputFormat(int32_t rate, int32_t channels) {
    rate_ = rate;
    channels_ = channels;
}
void GstDecodeEngine::SetOutputCaps(const std::string& caps) { outputCaps_ = caps; }
void GstDecodeEngine::SetPreviewSink(const std::string& description) { previewSink_ = description; }
void GstDecodeEngine::SetVideoSink(const std::string& description) { videoSink_ = description; }
void GstDecodeEngine::SetProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }

std::string GstDecodeEngine::DefaultPreviewSink() {
    const char* sink = std::getenv("VELMOR_AUDIO_SINK");
    // An empty VELMOR_AUDIO_SINK counts as unset.
    return sink && *sink ? sink : "autoaudiosink";
}

// Volumes above 0 are treated as 0. For example, -2000 gives 10^-1 = 0.1, -6000 gives 0.001, and 0
// or 500 gives 1.0.
double GstDecodeEngine::VolumeFactor(int32_t volume) {
    if (volume <= kSilent) return 0.0;
    return std::pow(10.0, std::min(volume, 0) / 2000.0);
}

// This inverts VolumeFactor with rounding and clamps the result: 0.5 gives lround(-602.06) = -602,
// a factor above 1 gives 0, and 1e-9 gives -10000.
int32_t GstDecodeEngine::VolumeOfFactor(double factor) {
    if (factor <= 0) return kSilent;
    return std::clamp<int32_t>(int32_t(std::lround(2000.0 * std::log10(factor))), kSilent, 0);
}

// Returns nullptr with error_ set on any failure. Elements already added to the bin are freed
// along with p, while those not yet added are unreffed here one by one.
std::unique_ptr<GstDecodeEngine::Pipeline> GstDecodeEngine::build(bool decode, bool probe) {
    auto p = std::make_unique<Pipeline>();
    p->decode = decode;
    // Only a preview may send pictures to the video sink; a decode always uses fakesinks for other
    // streams.
    p->otherSink = decode ? std::string() : videoSink_;
    const std::string uri = uriOf(source_);
    if (uri.empty()) {
        error_ = "not a file name: " + source_;
        return nullptr;
    }
    p->pipeline = gst_pipeline_new(decode ? "decode" : "preview");
    GstElement* source = make("uridecodebin", "source");
    GstElement* convert = make("audioconvert");
    GstElement* resample = make("audioresample");
    if (!source || !convert || !resample) {
        error_ = "GStreamer's uridecodebin, audioconvert or audioresample is missing";
        for (GstElement* e : {source, convert, resample})
            if (e) gst_object_unref(e);
        return nullptr;
    }
    g_object_set(source, "uri", uri.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(p->pipeline), source, convert, resample, nullptr);
    p->audioIn = convert;
    // linked gathers every link result, and the single check after both branches reports any
    // failure.
    bool linked = gst_element_link(convert, resample);

    if (decode) {
        std::string caps = outputCaps_;
        if (caps.empty()) {
            // The default caps leave the rate open when rate_ is 0. For example, rate 44100 and
            // channels 0 give
            // "audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=[1,2]".
            caps = "audio/x-raw,format=S16LE,layout=interleaved";
            if (rate_ > 0) caps += ",rate=" + std::to_string(rate_);
            caps += channels_ > 0 ? ",channels=" + std::to_string(channels_) : std::string(",channels=[1,2]");
        }
        GstElement* filter = make("capsfilter");
        // A probe writes nothing: the file is the caller's, and the dump sink takes nothing but a regular file.
        p->dump = probe ? make("fakesink", "dump") : make("kestrindump", "dump");
        GstCaps* wanted = gst_caps_from_string(caps.c_str());
        if (!filter || !p->dump || !wanted) {
            // A missing dump element is reported first; otherwise the capsfilter or the caps
            // string is blamed.
            error_ = !p->dump ? "the dump sink is not registered" : "the output caps are not valid: " + caps;
            if (filter) gst_object_unref(filter);
            if (p->dump) gst_object_unref(p->dump);
            if (wanted) gst_caps_unref(wanted);
            return nullptr;
        }
        g_object_set(filter, "caps", wanted, nullptr);
        gst_caps_unref(wanted);
        // The probe's fakesink is told not to wait on the clock, so prerolling does not pace it.
        // The real dump sink is given the file path instead.
        if (probe)
            g_object_set(p->dump, "sync", FALSE, nullptr);
        else
            g_object_set(p->dump, "location", dump_.c_str(), nullptr);
        gst_bin_add_many(GST_BIN(p->pipeline), filter, p->dump, nullptr);
        linked = linked && gst_element_link_many(resample, filter, p->dump, nullptr);
    } else {
        p->volume = make("volume");
        const std::string description = previewSink_.empty() ? DefaultPreviewSink() : previewSink_;
        GError* parseError = nullptr;
        // TRUE asks for ghost pads, so the parsed description links like a single element.
        GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &parseError);
        // A parse error can still come with a partial bin, which is dropped so that the shared
        // check below fails.
        if (parseError) {
            error_ = "the preview sink \"" + description + "\" cannot be made: " + parseError->message;
            g_error_free(parseError);
            if (sink) gst_object_unref(sink);
            sink = nullptr;
        }
        if (!p->volume || !sink) {
            // A parse error message set above is kept; only otherwise is the volume element
            // blamed.
            if (error_.empty()) error_ = "GStreamer's volume element is missing";
            if (p->volume) gst_object_unref(p->volume);
            if (sink) gst_object_unref(sink);
            p->volume = nullptr;
            return nullptr;
        }
        // The stored volume_ is applied from the start, so a new preview plays at the last volume
        // set.
        g_object_set(p->volume, "volume", VolumeFactor(volume_), "mute", volume_ <= kSilent, nullptr);
        gst_bin_add_many(GST_BIN(p->pipeline), p->volume, sink, nullptr);
        linked = linked && gst_element_link_many(resample, p->volume, sink, nullptr);
    }
    if (!linked) {
        error_ = "the elements cannot be linked";
        return nullptr;
    }
    // Signals are connected last, once the chain is complete. p.get() stays valid after the
    // unique_ptr is moved out, because the Pipeline itself does not move.
    g_signal_connect(source, "pad-added", G_CALLBACK(Pipeline::onPadAdded), p.get());
    g_signal_connect(source, "no-more-pads", G_CALLBACK(Pipeline::onNoMorePads), p.get());
    return p;
}

// Brings the pipeline to PAUSED with its first data waiting; the progress handler is asked between waits when pump
// is set. False with LastError on an error or a cancel.
bool GstDecodeEngine::preroll(Pipeline& p, bool pump) {
    // A failed state change usually leaves its reason as an error message on the bus, so that
    // message is taken when it is there.
    if (gst_element_set_state(p.pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        GstBus* bus = p.bus();
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        error_ = message ? errorText(message) : "the pipeline cannot start";
        if (message) gst_message_unref(message);
        gst_object_unref(bus);
        return false;
    }
    GstBus* bus = p.bus();
    bool ok = false;
    // ASYNC_DONE means prerolled, and EOS also counts as success, since a source can end before
    // preroll completes. Only an ERROR makes the wait fail.
    for (GstClockTime waited = 0;;) {
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, kPollInterval, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (message) {
            const GstMessageType type = GST_MESSAGE_TYPE(message);
            if (type == GST_MESSAGE_ERROR) error_ = errorText(message);
            ok = type != GST_MESSAGE_ERROR;
            gst_message_unref(message);
            break;
        }
        waited += kPollInterval;
        // With pump, each empty poll asks the handler with (0, 0) and there is no time limit. The
        // literal "cancelled" is what Decode tests to tell a cancel from a failure.
        if (pump && progress_ && progress_(0, 0)) {
            error_ = "cancelled";
            break;
        }
        if (!pump && waited >= kPreviewStartLimit) {
            error_ = "the pipeline did not start in time";
            break;
        }
    }
    gst_object_unref(bus);
    return ok;
}

bool GstDecodeEngine::Probe(GstStreamInfo& info) {
    info = {};
    error_.clear();
    auto p = build(true, true);
    if (!p) return false;
    // Prerolled without pump, so the 10 s limit applies. When noMorePads caused the failure, the
    // source was readable but silent: the result is true with HasAudio false, and error_ still
    // holds the posted message.
    if (!preroll(*p, false)) {
        if (!p->noSound) return false;
        info.HasVideo = p->videoSeen;
        return true;
    }
    info.HasAudio = p->audioLinked;
    info.HasVideo = p->videoSeen;
    gint64 duration = 0;
    // When the duration cannot be queried, DurationSeconds stays 0.
    if (gst_element_query_duration(p->pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
        info.DurationSeconds = double(duration) / GST_SECOND;
    // The format is read from the caps negotiated on the probe's fakesink, which are the same caps
    // the dump sink would take.
    GstPad* pad = gst_element_get_static_pad(p->dump, "sink");
    GstCaps* caps = gst_pad_get_current_caps(pad);
    info.Format = formatOf(caps);
    if (caps) gst_caps_unref(caps);
    gst_object_unref(pad);
    return true;
}

GstDecodeOutcome GstDecodeEngine::Decode(const GstDecodeRange& range) {
    // Any running preview is ended first, because Decode and Preview share the engine.
    Stop();
    error_.clear();
    decoded_ = {};
    if (range.BeginSecond < 0 || (!range.ToEnd && range.EndSecond < range.BeginSecond)) {
        error_ = "the range begins after its end";
        return GstDecodeOutcome::Failed;
    }
    auto p = build(true);
    if (!p) return GstDecodeOutcome::Failed;
    int64_t frameBytes = 0;
    // keepFormat reads the dump sink's own caps property, fills decoded_ and computes the frame
    // size that the limit below needs.
    const auto keepFormat = [&] {
        GstCaps* caps = nullptr;
        g_object_get(p->dump, "caps", &caps, nullptr);
        decoded_ = formatOf(caps);
        frameBytes = bytesPerFrame(caps);
        if (caps) gst_caps_unref(caps);
    };
    if (!preroll(*p, true)) return error_ == "cancelled" ? GstDecodeOutcome::Cancelled : GstDecodeOutcome::Failed;
    if (!range.ToEnd) {
        // The range's length is counted in frames by the dump sink: a stop position would be met on the container's
        // timestamps, which may stray by milliseconds from the sound they stamp.
        keepFormat();
        if (frameBytes <= 0 || decoded_.Rate <= 0) {
            error_ = "the decoded format is not known";
            return GstDecodeOutcome::Failed;
        }
        // The limit is in bytes. For example, the range 10 to 40 s at 44100 Hz S16LE stereo gives
        // 30 × 44100 × 4 = 5,292,000.
        g_object_set(p->dump, "limit", gint64((range.EndSecond - range.BeginSecond) * decoded_.Rate * frameBytes),
                     nullptr);
    }
    // The seek runs in PAUSED after preroll and only when the range starts after 0; accurate
    // seeking makes the dump start at the requested second rather than at a nearby keyframe.
    if (range.BeginSecond > 0 && !gst_element_seek_simple(p->pipeline, GST_FORMAT_TIME,
                                                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                                          range.BeginSecond * GST_SECOND)) {
        error_ = "the source cannot be positioned";
        return GstDecodeOutcome::Failed;
    }
    if (gst_element_set_state(p->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        error_ = "the pipeline cannot play";
        return GstDecodeOutcome::Failed;
    }
    GstBus* bus = p->bus();
    GstDecodeOutcome outcome = GstDecodeOutcome::Failed;
    for (;;) {
        if (progress_) {
            gint64 position = 0, duration = 0;
            gst_element_query_position(p->pipeline, GST_FORMAT_TIME, &position);
            // For a range to the end, stop becomes the duration in seconds when it can be queried;
            // otherwise the range's EndSecond is passed.
            int64_t stop = range.EndSecond;
            if (range.ToEnd && gst_element_query_duration(p->pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
                stop = duration / GST_SECOND;
            if (progress_(std::max<gint64>(position, 0) / GST_SECOND, stop)) {
                outcome = GstDecodeOutcome::Cancelled;
                break;
            }
        }
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, kPollInterval, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT));
        if (!message) continue;
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        // Element messages from other elements, or with other names, are dropped and the loop
        // keeps polling.
        if (type == GST_MESSAGE_ELEMENT &&
            (GST_MESSAGE_SRC(message) != GST_OBJECT(p->dump) || !gst_message_has_name(message, kDumpFull))) {
            gst_message_unref(message);
            continue;
        }
        if (type == GST_MESSAGE_ERROR) {
            error_ = errorText(message);
        } else {
            // Both EOS and the dump sink's full message end the decode as Done.
            outcome = GstDecodeOutcome::Done;
        }
        gst_message_unref(message);
        break;
    }
    gst_object_unref(bus);
    // The format is read again so that DecodedFormat holds the final negotiated caps after a
    // decode to the end, a cancel or a failure.
    keepFormat();
    // Stopping closes the dump file: the caller may open and cut it now.
    gst_element_set_state(p->pipeline, GST_STATE_NULL);
    return outcome;
}

bool GstDecodeEngine::Preview(int64_t startSecond) {
    Stop();
    error_.clear();
    auto p = build(false);
    // On any failure p is destroyed here, so no preview is kept and IsPlaying stays false.
    if (!p || !preroll(*p, false)) return false;
    if (startSecond > 0 && !gst_element_seek_simple(p->pipeline, GST_FORMAT_TIME,
                                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                                    startSecond * GST_SECOND)) {
        error_ = "the source cannot be positioned";
        return false;
    }
    if (gst_element_set_state(p->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        error_ = "the pipeline cannot play";
        return false;
    }
    // The preview now lives until Stop or the next Preview or Decode; ended_ is reset because a
    // new pipeline has seen no EOS yet.
    preview_ = std::move(p);
    ended_ = false;
    return true;
}

bool GstDecodeEngine::Stop() {
    // Destroying the Pipeline sets its state to NULL, which stops playback.
    preview_.reset();
    return true;
}

bool GstDecodeEngine::IsPlaying() const { return preview_ != nullptr; }

bool GstDecodeEngine::PreviewEnded() {
    // Once latched, ended_ is answered without looking at the bus again. Without a preview, the
    // last latched value is returned, which Stop does not clear.
    if (!preview_ || ended_) return ended_;
    GstBus* bus = preview_->bus();
    // Every waiting EOS or ERROR message is drained, and the last error seen is the one kept in
    // error_.
    while (GstMessage* message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) error_ = errorText(message);
        ended_ = true;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return ended_;
}

bool GstDecodeEngine::GetPositions(int64_t& current, int64_t& stop) {
    current = stop = 0;
    // Only the preview pipeline is asked, and both queries must succeed or the result is false
    // with 0 and 0.
    if (!preview_) return false;
    gint64 position = 0, duration = 0;
    if (!gst_element_query_position(preview_->pipeline, GST_FORMAT_TIME, &position) ||
        !gst_element_query_duration(preview_->pipeline, GST_FORMAT_TIME, &duration))
        return false;
    current = std::max<gint64>(position, 0) / GST_SECOND;
    stop = std::max<gint64>(duration, 0) / GST_SECOND;
    return true;
}

bool GstDecodeEngine::GetVolume(int32_t& volume) const {
    volume = volume_;
    return true;
}

bool GstDecodeEngine::SetVolume(int32_t volume) {
    // Volumes outside the range are clamped: 500 becomes 0, and -20000 becomes -10000, which
    // mutes. A running preview takes the new value at once.
    volume_ = std::clamp(volume, kSilent, 0);
    if (preview_ && preview_->volume)
        g_object_set(preview_->volume, "volume", VolumeFactor(volume_), "mute", volume_ <= kSilent, nullptr);
    return true;
}

GstElement* GstDecodeEngine::PreviewPipeline() const { return preview_ ? preview_->pipeline : nullptr; }

// Done only stops the preview, so the engine's settings and error_ stay as they were.
void GstDecodeEngine::Done() { Stop(); }

} // namespace velmor::codecs
