/*
 * Encodes a document's PCM through the encoder interface into a file. A stream is opened first to
 * learn the chunk's sample count and the output buffer size. The target is then truncated, and the
 * document is read chunk by chunk through DocumentReader; each chunk is encoded and appended at
 * the running write offset. Finally the stream is flushed. StreamGuard closes the stream on every
 * return once it has been opened.
 */
#include "MP3Encoder.h"

#include "File.h"
#include "PlugInProgress.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmor::corvand {

namespace {

// The document's bytes from memory or from its data file.
class DocumentReader {
public:
    // A document not in memory is read from its data file; a failed open only shows up later, as a
    // failed read.
    explicit DocumentReader(const TWaveObjectInfoAndData& wave) : wave_(wave) {
        if (!wave.InMemory) file_.open(wave.DataFileName.str(), platform::File::Mode::Read);
    }
    int64_t length() const {
        const int64_t length = wave_.DataLength;
        // In memory the length is capped at the buffer, e.g. DataLength 1000 with BufferSize 800
        // reads 800 bytes.
        return wave_.InMemory ? std::min<int64_t>(length, wave_.BufferSize) : length;
    }
    bool read(int64_t at, void* out, int64_t n) const {
        if (!wave_.InMemory) return file_.isOpen() && file_.readAt(at, out, n);
        // With no buffer, only an empty read succeeds.
        if (!wave_.Data) return n == 0;
        std::memcpy(out, static_cast<const char*>(wave_.Data) + at, size_t(n));
        return true;
    }

private:
    const TWaveObjectInfoAndData& wave_;
    platform::File file_;
};

// Closes the stream when it leaves scope, after the flush when the loop succeeded.
class StreamGuard {
public:
    explicit StreamGuard(HBE_STREAM stream) : stream_(stream) {}
    ~StreamGuard() { beCloseStream(stream_); }
    StreamGuard(const StreamGuard&) = delete;
    StreamGuard& operator=(const StreamGuard&) = delete;

private:
    HBE_STREAM stream_;
};

} // namespace

int EncodeDocument(codecs::CodecCall& call, const TWaveObjectInfoAndData& wave, const BE_CONFIG& config,
                   const std::string& target, bool& cancelled) {
    cancelled = false;
    uint32_t samples = 0, bufferSize = 0;
    HBE_STREAM stream = nullptr;
    // samples counts 16-bit values per chunk and bufferSize the bytes one encode may produce; a
    // zero sample count is a failure because the loop could never advance.
    if (beInitStream(&config, &samples, &bufferSize, &stream) != BE_ERR_SUCCESSFUL || samples == 0) return -1;
    const StreamGuard closing(stream);
    platform::File out;
    // Truncation makes sure a reused file keeps no old bytes past the new end.
    if (!out.open(target, platform::File::Mode::ReadWrite) || !out.resize(0)) return -1;
    const DocumentReader document(wave);
    const bool eightBit = wave.Format.BitsPerSample == 8;
    const int64_t bytesPerSample = eightBit ? 1 : 2;
    // A BlockAlign of 0 is treated as 1 so that the modulo below stays defined.
    const int64_t align = std::max<int64_t>(1, wave.Format.BlockAlign);
    const int64_t length = document.length();
    std::vector<int16_t> pcm(samples);
    std::vector<uint8_t> raw(eightBit ? samples : 0);
    std::vector<uint8_t> output(bufferSize);
    int64_t written = 0;
    // Writes each encoded block at the running offset; an empty block writes nothing but still
    // succeeds.
    auto emit = [&](uint32_t n) {
        if (n > 0 && !out.writeAt(written, output.data(), n)) return false;
        written += n;
        return true;
    };

    call.Progress.ProgressBegin(0, 100, "正在编码");
    int32_t percent = -1;
    int result = 0;
    for (int64_t done = 0; done < length;) {
        const int32_t now = sdk::percentOf(done, length);
        if (now != percent) {
            percent = now;
            if (call.ProgressUpdate(percent) != 0) {
                cancelled = true;
                break;
            }
        }
        // E.g. 1152 samples of 16-bit stereo (BlockAlign 4) make 2304 bytes per full chunk. With
        // 2306 bytes left, the chunk is 2304 and the remaining 2 bytes round down to 0, which ends
        // the loop.
        int64_t bytes = std::min<int64_t>(int64_t(samples) * bytesPerSample, length - done);
        bytes -= bytes % align;
        if (bytes == 0) break; // a partial frame at the end
        const uint32_t count = uint32_t(bytes / bytesPerSample);
        bool ok;
        if (eightBit) {
            ok = document.read(done, raw.data(), bytes);
            // 8-bit samples are unsigned, so they are centred and scaled: 0 gives -32768, 128
            // gives 0 and 255 gives 32512.
            for (uint32_t i = 0; ok && i < count; ++i) pcm[i] = int16_t((int(raw[i]) - 128) * 256);
        } else {
            // 16-bit data is read straight into the sample buffer, in the document's byte order.
            ok = document.read(done, pcm.data(), bytes);
        }
        uint32_t n = 0;
        if (!ok || beEncodeChunk(stream, count, pcm.data(), output.data(), &n) != BE_ERR_SUCCESSFUL || !emit(n)) {
            result = -1;
            break;
        }
        done += bytes;
    }
    // The flush runs whenever no chunk failed; a cancel also reaches it, because cancelling leaves
    // result at 0.
    if (result == 0) {
        uint32_t n = 0;
        if (beDeinitStream(stream, output.data(), &n) != BE_ERR_SUCCESSFUL || !emit(n)) result = -1;
    }
    call.Progress.ProgressEnd();
    return result;
}

} // namespace velmor::corvand
