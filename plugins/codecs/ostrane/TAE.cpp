/*
 * Wraps one decode engine for a single video source. SetSourceFile probes the file once and stores
 * the probe, and the format, duration, preview and decode calls answer from that stored probe
 * while refusing until a probe succeeded. The dump format comes from DumpFormatOf and reaches the
 * engine as raw audio caps, once at source time and again before each decode. A preview that shows
 * the picture adds an RGBx appsink whose onFrame passes frames to the handler kept in frames_.
 */
#include "TAE.h"

#include "AEFormat.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace velmor::ostrane {

namespace {

// The picture of the preview in RGBx, the newest frame only, so that a slow window never holds the sound back.
constexpr const char* kFrameSink = "videoconvert ! videoscale ! video/x-raw,format=RGBx,pixel-aspect-ratio=1/1 ! "
                                   "appsink name=aeframes max-buffers=1 drop=true";

// Pulls the newest sample, reads its size from the caps and passes the mapped pixels on only when
// the buffer holds every row; it answers OK even without a sample so the appsink keeps running.
GstFlowReturn onFrame(GstAppSink* sink, gpointer data) {
    auto* handler = static_cast<TAE::TFrameHandler*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstCaps* caps = gst_sample_get_caps(sample);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0, height = 0;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (s && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) && buffer &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // RGBx is 4 bytes a pixel, rounded to a 4-byte multiple: width 320 gives 1280 bytes a row,
        // so 240 rows need 307200 bytes.
        const int stride = (width * 4 + 3) & ~3;
        // Testing *handler asks whether a std::function is set; an empty one means no window takes
        // frames.
        if (width > 0 && height > 0 && map.size >= size_t(stride) * size_t(height) && *handler)
            (*handler)(map.data, width, height, stride);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Example: a stereo 16-bit record at 44100 Hz gives
// audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2.
std::string dumpCaps(const TWaveFormatRecord& format) {
    return std::string("audio/x-raw,format=") + DumpSampleFormat(format) +
           ",layout=interleaved,rate=" + std::to_string(format.SamplesPerSec) +
           ",channels=" + std::to_string(format.Channels);
}

} // namespace

TAE::TAE() = default;

TAE::~TAE() { Done(); }

int32_t TAE::Init(const std::string& ProgramFolder) {
    return codecs::StartGstDecoding(ProgramFolder, error_) ? kAEOk : kAEFailed;
}

// The engine is reset and probed_ cleared first, so a failed call leaves nothing of an earlier
// source usable.
int32_t TAE::SetSourceFile(const std::string& Name) {
    engine_.Done();
    probed_ = false;
    probe_ = ProbeVideoFile(Name);
    // A file with an audio stream nothing decodes answers no sound even when it is unreadable;
    // other unreadable files fail with the probe's message.
    if (!probe_.HasAudio && (probe_.Readable || probe_.AudioDecoderMissing)) return kAENoAudio;
    if (!probe_.Readable) {
        error_ = probe_.Error;
        return kAEFailed;
    }
    probed_ = true;
    engine_.SetSourceFile(Name);
    TWaveFormatRecord format{};
    // When the format cannot be converted no caps are set here; GetFormat reports the refusal
    // later.
    if (DumpFormatOf(probe_, format) == AEFormatCheck::Ok) engine_.SetOutputCaps(dumpCaps(format));
    return probe_.HasVideo ? kAEOk : kAENoVideo;
}

int32_t TAE::SetDumpFile(const std::string& Name) {
    if (Name.empty()) return kAEFailed;
    engine_.SetDumpFile(Name);
    return kAEOk;
}

// Recomputes the format from the stored probe on every call; Format is written only on success.
int32_t TAE::GetFormat(TWaveFormatRecord& Format, std::string* refusal) const {
    if (!probed_) return kAEFailed;
    TWaveFormatRecord format{};
    switch (DumpFormatOf(probe_, format)) {
    case AEFormatCheck::Ok:
        Format = format;
        return kAEOk;
    case AEFormatCheck::Channels:
        if (refusal) *refusal = "only mono or stereo is supported.";
        return 1;
    case AEFormatCheck::Bits:
        if (refusal) *refusal = "only 8 bit or 16 bit is supported.";
        return 1;
    }
    return 1;
}

int32_t TAE::GetDuration(double& Seconds) const {
    // Example: DurationNs 90500000000 gives 90.5 seconds; an unknown duration (-1) gives 0 and a
    // failure.
    Seconds = probed_ && probe_.DurationNs >= 0 ? double(probe_.DurationNs) / double(GST_SECOND) : 0;
    return probed_ && probe_.DurationNs >= 0 ? kAEOk : kAEFailed;
}

int32_t TAE::Preview(bool ShowVideo, int64_t StartSecond) {
    if (!probed_) return kAEFailed;
    // A running preview is stopped before its video sink is swapped; the frame branch is added
    // only for files with a picture.
    engine_.Stop();
    engine_.SetVideoSink(ShowVideo && probe_.HasVideo ? kFrameSink : "");
    if (!engine_.Preview(StartSecond)) return kAEFailed;
    if (ShowVideo && probe_.HasVideo) watchFrames();
    return kAEOk;
}

// Registers onFrame on the named appsink with frames_ as user data, so that member must outlive
// the pipeline; the lookup's reference is dropped at once.
void TAE::watchFrames() {
    GstElement* pipeline = engine_.PreviewPipeline();
    if (!pipeline) return;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "aeframes");
    if (!sink) return;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onFrame;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &frames_, nullptr);
    gst_object_unref(sink);
}

int32_t TAE::Stop() { return engine_.Stop() ? kAEOk : kAEFailed; }

int32_t TAE::GetPositions(int64_t& Current, int64_t& StopPos) {
    // Both outputs are zeroed first so a failed query leaves 0 rather than old values.
    Current = StopPos = 0;
    return engine_.GetPositions(Current, StopPos) ? kAEOk : kAEFailed;
}

int32_t TAE::GetVolume(int32_t& Volume) const { return engine_.GetVolume(Volume) ? kAEOk : kAEFailed; }

int32_t TAE::SetVolume(int32_t Volume) { return engine_.SetVolume(Volume) ? kAEOk : kAEFailed; }

int32_t TAE::Decode(bool Whole, bool FromStart, int64_t EndSecond, int64_t BeginSecond) {
    // Only decodes from the start are accepted, and only when the probe's format converts; the
    // video sink is cleared so pictures go nowhere.
    if (!probed_ || !FromStart) return kAEFailed;
    TWaveFormatRecord format{};
    if (GetFormat(format) != kAEOk) return kAEFailed;
    engine_.Stop();
    engine_.SetVideoSink("");
    engine_.SetOutputCaps(std::string("audio/x-raw,format=") + DumpSampleFormat(format) + ",layout=interleaved,rate=" +
                          std::to_string(format.SamplesPerSec) + ",channels=" + std::to_string(format.Channels));
    // Decoding stops at the range's end: what lies behind it would only be cut off again.
    const codecs::GstDecodeRange range{BeginSecond, EndSecond, Whole};
    const codecs::GstDecodeOutcome outcome = engine_.Decode(range);
    // Any outcome other than Failed counts as success.
    if (outcome == codecs::GstDecodeOutcome::Failed) {
        error_ = engine_.LastError();
        return kAEFailed;
    }
    return kAEOk;
}

void TAE::Done() { engine_.Done(); }

} // namespace velmor::ostrane
