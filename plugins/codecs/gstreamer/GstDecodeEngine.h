#pragma once
// The decode and preview engine of the plug-ins that decode through GStreamer (MPEG audio, the sound of videos):
// one source file, a decode into a raw PCM file through our own dump sink ("kestrindump" from Kestrin.so beside
// the program) and a preview on the sound card with a volume.
//
// Rules:
// - StartGstDecoding runs once per process before any engine works: Kestrin.so must lie in the program folder and
//   be trusted as plug-ins are (nobody but root or the user may write it or its folder); it is loaded through the
//   module layer, GStreamer is initialised (never deinitialised) and the dump sink registered.
// - Decode: uridecodebin ! audioconvert ! audioresample ! <output caps> ! kestrindump (no clock); every other
//   stream goes to a fakesink. The pipeline prerolls PAUSED, seeks (flushing, accurate) to the range's begin when it
//   is past 0, then plays. A range that does not run to the end holds exactly its length in frames at the
//   negotiated rate (fewer only where the sound ends first): the dump sink counts them and the decode ends when it
//   has them, never on timestamps. Every 50 ms the bus is asked for EOS or ERROR and the progress handler gets the
//   position and the stop in whole seconds; a handler answering true (cancel) stops the pipeline: the file keeps
//   what was written. A source without sound, an error of any element (also a write error of the dump file) and a
//   seek refused make the decode fail.
// - The output caps default to S16LE interleaved with the rate and channels set by SetOutputFormat (0: the stream's,
//   channels limited to 1 or 2); SetOutputCaps replaces them. DecodedFormat is what the dump sink negotiated.
// - Preview: the same source ! audioconvert ! audioresample ! volume ! <preview sink>; the sink comes from
//   SetPreviewSink, else VELMOR_AUDIO_SINK, else autoaudiosink; other streams go to the video sink when one is set,
//   else to a fakesink. Preview answers false when the pipeline cannot start (the sink cannot open, the source
//   cannot be read) within 10 s. PreviewEnded latches EOS or ERROR seen since Preview.
// - Volume in hundredths of a decibel, 0 loudest, -10000 silent (muted); linear 10^(v/2000) on the volume element.
//   The value is kept and applies to every preview.
// - Everything is called on one thread (the user interface's); GStreamer runs its own threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _GstElement GstElement;

namespace velmor::codecs {

// Starts GStreamer and registers the dump sink; false with a reason when Kestrin.so is missing, not trusted or
// refuses. programFolder is the folder of the host program.
bool StartGstDecoding(const std::string& programFolder, std::string& error);

struct GstPcmFormat {
    int32_t Rate = 0;
    int32_t Channels = 0;
    int32_t Bits = 0; // 8 or 16 for the formats the host holds, else what was negotiated
    bool Signed = true;
    bool Known() const { return Rate > 0 && Channels > 0 && Bits > 0; }
};

struct GstDecodeRange {
    int64_t BeginSecond = 0;
    int64_t EndSecond = 0;
    bool ToEnd = true; // no stop position: to the end of the stream
};

struct GstStreamInfo {
    bool HasAudio = false;
    bool HasVideo = false;
    double DurationSeconds = 0; // 0 when unknown
    GstPcmFormat Format;        // what the dump sink would take
};

enum class GstDecodeOutcome { Done, Cancelled, Failed };

class GstDecodeEngine {
public:
    // current and stop in whole seconds; answers true to cancel.
    using ProgressHandler = std::function<bool(int64_t current, int64_t stop)>;

    GstDecodeEngine();
    ~GstDecodeEngine();
    GstDecodeEngine(const GstDecodeEngine&) = delete;
    GstDecodeEngine& operator=(const GstDecodeEngine&) = delete;

    void SetSourceFile(const std::string& path);
    void SetDumpFile(const std::string& path);
    void SetOutputFormat(int32_t rate, int32_t channels);
    void SetOutputCaps(const std::string& caps);
    void SetPreviewSink(const std::string& description);
    void SetVideoSink(const std::string& description);
    void SetProgressHandler(ProgressHandler handler);
    // The preview sink used when none is set: VELMOR_AUDIO_SINK, else autoaudiosink.
    static std::string DefaultPreviewSink();

    // Prerolls the decode pipeline (nothing written) and reports what the source holds; a source read to its streams
    // without sound among them is a success with HasAudio false. False with LastError when it cannot be read.
    bool Probe(GstStreamInfo& info);
    GstDecodeOutcome Decode(const GstDecodeRange& range);
    const GstPcmFormat& DecodedFormat() const { return decoded_; }

    bool Preview(int64_t startSecond);
    bool Stop();
    bool IsPlaying() const;
    bool PreviewEnded();
    // Whole seconds of the preview (or the running decode); false, 0 and 0 without one.
    bool GetPositions(int64_t& current, int64_t& stop);
    bool GetVolume(int32_t& volume) const;
    bool SetVolume(int32_t volume);
    // The running preview pipeline, for a caller that shows the pictures; nullptr without one.
    GstElement* PreviewPipeline() const;

    const std::string& LastError() const { return error_; }
    // Ends any preview or decode; the engine can be used again.
    void Done();

    // Hundredths of a decibel to the volume element's factor and back.
    static double VolumeFactor(int32_t volume);
    static int32_t VolumeOfFactor(double factor);

private:
    struct Pipeline;
    // probe: the decode pipeline with a sink that writes nothing in place of the dump sink.
    std::unique_ptr<Pipeline> build(bool decode, bool probe = false);
    bool preroll(Pipeline& p, bool pump);

    std::string source_, dump_, outputCaps_, previewSink_, videoSink_, error_;
    int32_t rate_ = 0, channels_ = 0, volume_ = 0;
    ProgressHandler progress_;
    GstPcmFormat decoded_;
    std::unique_ptr<Pipeline> preview_;
    bool ended_ = false;
};

} // namespace velmor::codecs
