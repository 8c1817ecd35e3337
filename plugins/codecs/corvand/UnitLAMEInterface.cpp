/*
 * Provides the BE_ encoder calls on top of libmp3lame. beInitStream configures a lame_global_flags
 * and hands out a heap TLameStream as the handle. It reports the samples per call and the output
 * buffer size, and beEncodeChunk and beDeinitStream must write into a buffer of that size.
 * beCloseStream frees the handle, except that a stream that asked for a VBR header moves into
 * keptStream, so beWriteVBRHeader can write the LAME tag frame at the start of the finished file.
 * The needed order is init, chunks, deinit, close, and then the header before the next init.
 */
#include "UnitLAMEInterface.h"

#include "File.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace velmor::corvand {

// Owns the encoder state and closes it when destroyed, so every path that drops the stream frees
// it.
struct TLameStream {
    lame_global_flags* gfp = nullptr;
    uint32_t bufferSize = 0;
    bool writeTag = false;
    ~TLameStream() {
        if (gfp) lame_close(gfp);
    }
};

namespace {

constexpr int kPresetLow = 1, kPresetHigh = 2, kPresetVoice = 3;

// The stream kept for beWriteVBRHeader; freed by the next init, by the header call and when the library unloads.
std::unique_ptr<TLameStream> keptStream;

bool configure(lame_global_flags* gfp, const BE_CONFIG& c) {
    lame_set_in_samplerate(gfp, int(c.dwSampleRate));
    // Each mode sets both the encoder mode and the channel count; an unknown mode makes the init
    // fail.
    switch (c.nMode) {
    case BE_MP3_MODE_STEREO:
        lame_set_mode(gfp, STEREO);
        lame_set_num_channels(gfp, 2);
        break;
    case BE_MP3_MODE_JSTEREO:
        lame_set_mode(gfp, JOINT_STEREO);
        lame_set_num_channels(gfp, 2);
        break;
    case BE_MP3_MODE_DUALCHANNEL:
        // Forced mid/side: the encoder keeps it only in joint stereo.
        lame_set_mode(gfp, JOINT_STEREO);
        lame_set_force_ms(gfp, 1);
        lame_set_num_channels(gfp, 2);
        break;
    case BE_MP3_MODE_MONO:
        lame_set_mode(gfp, MONO);
        lame_set_num_channels(gfp, 1);
        break;
    default:
        return false;
    }
    lame_set_brate(gfp, int(c.dwBitrate));
    // 0 leaves the output rate to the encoder.
    if (c.dwReSampleRate) lame_set_out_samplerate(gfp, int(c.dwReSampleRate));
    // Presets run before the quality word below, so a valid word overrides the quality they set.
    // The voice preset switches the mode to mono.
    switch (c.nPreset) {
    case kPresetLow:
        lame_set_quality(gfp, 9);
        break;
    case kPresetHigh:
        lame_set_quality(gfp, 2);
        break;
    case kPresetVoice:
        lame_set_mode(gfp, MONO);
        lame_set_preset(gfp, 56);
        break;
    default:
        break;
    }
    lame_set_copyright(gfp, c.bCopyright != 0);
    lame_set_original(gfp, c.bOriginal != 0);
    lame_set_error_protection(gfp, c.bCRC != 0);
    lame_set_extension(gfp, c.bPrivate != 0);
    lame_set_strict_ISO(gfp, c.bStrictIso != 0);
    lame_set_disable_reservoir(gfp, c.bNoRes != 0);
    lame_set_emphasis(gfp, int(c.dwEmphasis));
    const int q = c.nQuality & 0xFF;
    // The quality is used only when the high byte is the complement of the low byte. 0xFA05
    // applies 5, while 0x0005 fails the check and is skipped.
    if (q == (~(c.nQuality >> 8) & 0xFF)) lame_set_quality(gfp, q);
    if (c.bEnableVBR) {
        lame_set_VBR(gfp, vbr_default);
        lame_set_VBR_q(gfp, c.nVBRQuality);
        if (c.dwVbrAbr_bps > 0) {
            lame_set_VBR(gfp, vbr_abr);
            // The rate is rounded to kbit/s and clamped: 127600 bit/s gives 128.
            lame_set_VBR_mean_bitrate_kbps(gfp, std::clamp(int((c.dwVbrAbr_bps + 500) / 1000), 8, 320));
        }
        // In VBR the main bit rate is the minimum rate.
        lame_set_VBR_min_bitrate_kbps(gfp, int(c.dwBitrate));
        lame_set_VBR_max_bitrate_kbps(gfp, int(c.dwMaxBitrate));
    }
    lame_set_bWriteVbrTag(gfp, c.bWriteVBRHeader != 0);
    // The encoder adds no ID3 tags of its own.
    lame_set_write_id3tag_automatic(gfp, 0);
    return lame_init_params(gfp) >= 0;
}

int outputBytes(int written, uint32_t* out) {
    if (written < 0) return -1;
    *out = uint32_t(written);
    return 0;
}

// A frame sync is 11 set bits: 0xFF and then the top 3 bits of the next byte.
bool isSync(const unsigned char* b) { return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0; }

} // namespace

BE_ERR beInitStream(const BE_CONFIG* config, uint32_t* samples, uint32_t* bufferSize, HBE_STREAM* stream) {
    // Every init frees a kept stream, so beWriteVBRHeader must come before the next encode starts.
    keptStream.reset();
    if (!config || !samples || !bufferSize || !stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (config->dwConfig != BE_CONFIG_LAME) return BE_ERR_INVALID_FORMAT;
    auto s = std::make_unique<TLameStream>();
    s->gfp = lame_init();
    if (!s->gfp) return BE_ERR_NO_MORE_HANDLES;
    // On the early returns the unique_ptr frees the stream, which also closes the encoder.
    if (!configure(s->gfp, *config)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const uint32_t channels = uint32_t(lame_get_num_channels(s->gfp));
    *samples = uint32_t(lame_get_framesize(s->gfp)) * channels;
    // The size is 1.25 times the samples per channel plus 7200: 1152 gives 1440 + 7200 = 8640
    // bytes.
    s->bufferSize = uint32_t(1.25 * (*samples / channels)) + 7200;
    *bufferSize = s->bufferSize;
    s->writeTag = config->bWriteVBRHeader != 0;
    *stream = s.release();
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t sampleCount, const int16_t* pcm, uint8_t* output, uint32_t* written) {
    if (!stream || !stream->gfp) return BE_ERR_INVALID_HANDLE;
    if (!written || (!pcm && sampleCount > 0) || !output) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int size = int(stream->bufferSize);
    int n;
    // Mono passes the same samples as left and right. Stereo gets interleaved samples, so the
    // count is halved per channel: 2304 gives 1152.
    if (lame_get_num_channels(stream->gfp) == 1) {
        n = lame_encode_buffer(stream->gfp, pcm, pcm, int(sampleCount), output, size);
    } else {
        n = lame_encode_buffer_interleaved(stream->gfp, const_cast<int16_t*>(pcm), int(sampleCount / 2), output, size);
    }
    // -1 from the encoder means the output buffer is too small; other negative results are
    // reported as bad parameters.
    if (n == -1) return BE_ERR_BUFFER_TOO_SMALL;
    return outputBytes(n, written) == 0 ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_FORMAT_PARAMETERS;
}

BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* written) {
    if (!stream || !stream->gfp) return BE_ERR_INVALID_HANDLE;
    if (!output || !written) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // Flushes the frames still held by the encoder into output.
    const int n = lame_encode_flush(stream->gfp, output, int(stream->bufferSize));
    return outputBytes(n, written) == 0 ? BE_ERR_SUCCESSFUL : BE_ERR_BUFFER_TOO_SMALL;
}

BE_ERR beCloseStream(HBE_STREAM stream) {
    if (!stream) return BE_ERR_INVALID_HANDLE;
    // The handle is owned from here on and freed at return unless it is kept.
    std::unique_ptr<TLameStream> owned(stream);
    // Only a stream that asked for a VBR header is kept, replacing any kept earlier.
    if (owned->writeTag) keptStream = std::move(owned);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beWriteVBRHeader(const char* fileName) {
    // The kept stream is taken out, so it is freed on every return and one header call is possible
    // per encode.
    const std::unique_ptr<TLameStream> stream = std::move(keptStream);
    if (!stream || !stream->gfp) return BE_ERR_INVALID_HANDLE;
    if (!fileName) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    std::vector<unsigned char> frame(2880);
    size_t n = lame_get_lametag_frame(stream->gfp, frame.data(), frame.size());
    // When 2880 bytes are too few, the encoder returns the needed size and the call is repeated
    // with that size.
    if (n > frame.size()) {
        frame.resize(n);
        n = lame_get_lametag_frame(stream->gfp, frame.data(), frame.size());
    }
    if (n == 0 || n > frame.size()) return BE_ERR_INVALID_FORMAT;
    platform::File file;
    if (!file.open(fileName, platform::File::Mode::ReadWrite)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // The room the encoder left: a frame at 0 and the audio right behind it.
    unsigned char first[2], behind[2];
    const int64_t size = file.size();
    // The file must start with a frame sync and have another exactly n bytes later, so the first
    // frame is as long as the tag frame; otherwise nothing is written.
    if (size < int64_t(n) + 2 || !file.readAt(0, first, 2) || !file.readAt(int64_t(n), behind, 2) || !isSync(first) ||
        !isSync(behind))
        return BE_ERR_INVALID_FORMAT;
    // Overwrites the first n bytes of the file with the tag frame.
    return file.writeAt(0, frame.data(), int64_t(n)) ? BE_ERR_SUCCESSFUL : BE_ERR_BUFFER_TOO_SMALL;
}

void beVersion(BE_VERSION* version) {
    if (!version) return;
    lame_version_t v{};
    get_lame_version_numerical(&v);
    *version = BE_VERSION{};
    // Both the library version and the encoder version are set to the encoder's numbers.
    version->byDLLMajorVersion = version->byMajorVersion = uint8_t(v.major);
    version->byDLLMinorVersion = version->byMinorVersion = uint8_t(v.minor);
    // At most size-1 bytes are copied into the zeroed struct, so the last byte stays 0 and the
    // text ends there.
    std::strncpy(version->zHomepage, get_lame_url(), sizeof(version->zHomepage) - 1);
}

} // namespace velmor::corvand
