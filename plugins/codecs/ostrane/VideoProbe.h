#pragma once
// What a video file holds, found by prerolling it once: uridecodebin with every exposed pad ending in a fakesink. The
// audio pad's raw caps, whether a raw video pad exists, and the duration.
//
// Rules: the probe never plays anything and leaves nothing running. A file GStreamer cannot take at all (not a media
// file, empty, cut short before its first stream) is unreadable. A sound track without a decoder is flagged, also when
// it makes the file unreadable. A preroll that does not end within the time limit counts as unreadable too.

#include <cstdint>
#include <string>

namespace velmor::ostrane {

struct TVideoProbe {
    bool Readable = false; // prerolled
    bool HasAudio = false;
    bool HasVideo = false;            // a raw video pad
    bool AudioDecoderMissing = false; // a sound track was found that nothing here decodes
    std::string AudioFormat;          // GStreamer's name: "S16LE", "F32LE", "U8" ...
    int Rate = 0, Channels = 0;       // of the decoded sound track
    int64_t DurationNs = -1;          // -1 when GStreamer does not know it
    std::string Error;                // GStreamer's message when not readable
};

TVideoProbe ProbeVideoFile(const std::string& path, int timeLimitMs = 30000);

} // namespace velmor::ostrane
