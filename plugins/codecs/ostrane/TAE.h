#pragma once
// The extraction of a video file's sound track: what the file holds (one probe per source), the PCM format the dump
// file gets, the preview through the sound card with the picture in a window of the dialog, and the decode into the
// dump file. Results are the codes the dialog reads: 0 success, 1 (S_FALSE) from SetSourceFile for a file without
// a picture, kNoAudio for a file without a sound track this machine can decode, kFailed otherwise.
//
// Rules: SetSourceFile must succeed before anything else is asked. Decode runs from BeginSecond to the end of the
// range (the whole rest of the file when Whole), writes the sound as GetFormat says into the dump file and the
// picture nowhere; it ends on the stream's end, an error, or the progress handler's cancel, and leaves what was
// written. Done releases every pipeline; it is safe to call twice and the destructor calls it.

#include "GstDecodeEngine.h"
#include "VelmorPlugInCommon.h"
#include "VideoProbe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmor::ostrane {

inline constexpr int32_t kAEOk = 0;
inline constexpr int32_t kAENoVideo = 1;
inline constexpr int32_t kAENoAudio = int32_t(0x80040216);
inline constexpr int32_t kAEFailed = int32_t(0x80004005);

class TAE {
public:
    TAE();
    ~TAE();

    // The position in whole seconds and the end of the run; answers true to stop decoding.
    using TProgressHandler = std::function<bool(int64_t Current, int64_t StopPos)>;
    // A frame of the picture for the preview window: RGBx rows of stride bytes. Called on GStreamer's thread.
    using TFrameHandler = std::function<void(const uint8_t* Rgbx, int Width, int Height, int Stride)>;

    // Starts GStreamer with the dump sink of the program folder; kFailed with the reason in Error().
    int32_t Init(const std::string& ProgramFolder);
    int32_t SetSourceFile(const std::string& Name);
    int32_t SetDumpFile(const std::string& Name);
    // 0; 1 with the reason in refusal ("only mono or stereo is supported.", ...) when it cannot be converted.
    int32_t GetFormat(TWaveFormatRecord& Format, std::string* refusal = nullptr) const;
    int32_t GetDuration(double& Seconds) const;
    bool NoVideo() const { return !probe_.HasVideo; }
    const TVideoProbe& Probe() const { return probe_; }

    void SetProgressHandler(TProgressHandler handler) { engine_.SetProgressHandler(std::move(handler)); }
    void SetFrameHandler(TFrameHandler handler) { frames_ = std::move(handler); }
    // The sound card's sink of the preview (a gst-launch description); tests choose fakesink.
    void SetPreviewSink(const std::string& description) { engine_.SetPreviewSink(description); }

    int32_t Preview(bool ShowVideo, int64_t StartSecond);
    int32_t Stop();
    bool Playing() const { return engine_.IsPlaying(); }
    // The preview has reached its end or failed since it began.
    bool PreviewEnded() { return engine_.PreviewEnded(); }
    int32_t GetPositions(int64_t& Current, int64_t& StopPos);
    // Hundredths of a decibel, 0 loudest, -10000 silent.
    int32_t GetVolume(int32_t& Volume) const;
    int32_t SetVolume(int32_t Volume);
    int32_t Decode(bool Whole, bool FromStart, int64_t EndSecond, int64_t BeginSecond);
    void Done();
    const std::string& Error() const { return error_; }
    // The engine the dialog's shared part drives (range decode, preview, volume, positions).
    codecs::GstDecodeEngine& Engine() { return engine_; }

private:
    void watchFrames();

    codecs::GstDecodeEngine engine_;
    TVideoProbe probe_;
    bool probed_ = false;
    TWaveFormatRecord format_{};
    TFrameHandler frames_;
    std::string error_;
};

} // namespace velmor::ostrane
