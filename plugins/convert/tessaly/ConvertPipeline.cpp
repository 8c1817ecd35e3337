/*
 * Converts the document's audio in stages through temporary files. The document data is copied to
 * a file, its interleaved frames are split into one file of 32-bit samples per channel, and each
 * channel is resampled by a frequency-conversion kernel and requantised to 8 or 16 bits with
 * optional dither. The channels are then mixed into the new layout and the result is handed to the
 * host. Every stage returns at once unless Status is 0, which is the shared success flag (1 is
 * failure, 3 is cancellation by the user). The stages swap each channel's current_/other_ names so
 * that current_ always names the newest data.
 */
#include "ConvertPipeline.h"

#include "File.h"
#include "FileOps.h"
#include "Rounding.h"
#include "RoutinesDither.h"
#include "SystemInfo.h"
#include "TFrequencyConvertKernel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace velmor::convert {

namespace {

using platform::File;

// A block of host memory, given back on every path unless handed over.
class HostBlock {
public:
    explicit HostBlock(const sdk::HostLink& host) : host_(host) {}
    ~HostBlock() { host_.freeHostMemory(block_); }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;
    // The block is zeroed after allocation. A size of 0 counts as success even when no memory
    // comes back.
    bool allocate(int64_t size) {
        if (!host_.AllocateHostMemory(block_, size)) return false;
        if (block_) std::memset(block_, 0, size_t(size));
        return block_ != nullptr || size == 0;
    }
    template <class T = uint8_t> T* get() const { return static_cast<T*>(block_); }
    void* release() {
        void* b = block_;
        block_ = nullptr;
        return b;
    }

private:
    const sdk::HostLink& host_;
    void* block_ = nullptr;
};

// A file opened for writing is also truncated, so a reused work file keeps no bytes from an
// earlier, longer stage.
bool openFile(File& f, const std::string& name, bool write) {
    return f.open(name, write ? File::Mode::ReadWrite : File::Mode::Read) && (!write || f.resize(0));
}

} // namespace

// align is the bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz the byte rate is
// 176400.
TWaveFormatRecord pcmFormat(uint32_t rate, uint32_t channels, uint32_t bits) {
    const uint32_t align = channels * bits / 8;
    return TWaveFormatRecord{rate, channels, bits, rate * align, align};
}

// The range is symmetric, so -32768 is never produced: 40000 gives 32767 and -40000 gives -32767.
int32_t ClampSample(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32767, 32767)); }

ConvertPipeline::~ConvertPipeline() { removeWorkFiles(); }

// Each name is cleared after removal, so the destructor's second call does nothing, and a file
// adopt() handed to the host is not deleted.
void ConvertPipeline::removeWorkFiles() {
    for (std::string* name : {&copy_, &current_[0], &current_[1], &other_[0], &other_[1], &output_}) {
        if (!name->empty()) platform::RemoveFile(*name);
        name->clear();
    }
}

// An empty name sets Status to 1; callers check Status rather than the returned string.
std::string ConvertPipeline::tempName(const char* prefix) {
    std::string name = host_.tempFileName(prefix, 5, "TMP");
    if (name.empty()) Status = 1;
    return name;
}

void ConvertPipeline::startStep(const char* text) {
    link_.progress().setText(text);
    link_.progress().setPosition(0);
    // Every step looks at the user's buttons at least once, however short its data.
    lastPercent_ = -1;
}

// The host is asked only when the whole percentage changes. A true answer from its progress
// display stops the work with Status 3 and returns false.
bool ConvertPipeline::ProgressUpdate(int64_t position, int64_t total) {
    const int32_t percent = sdk::percentOf(position, total, 0);
    if (percent == lastPercent_) return true;
    lastPercent_ = percent;
    if (!link_.progress().ProgressUpdate(percent)) return true;
    Status = 3;
    return false;
}

// Loads the document's block at position into doc_.Data, which copyDocument then writes out; a
// failure sets Status to 1.
bool ConvertPipeline::ReadBlock(uint32_t position) {
    if (link_.ReadBlock(position)) return true;
    Status = 1;
    return false;
}

bool ConvertPipeline::ReadChannel(const std::string& file, int64_t position, void* buffer, int64_t count) {
    File f;
    if (f.open(file, File::Mode::Read) && f.readAt(position, buffer, count)) return true;
    Status = 1;
    return false;
}

bool ConvertPipeline::WriteChannel(const std::string& file, int64_t position, const void* buffer, int64_t count) {
    File f;
    if (f.open(file, File::Mode::ReadWrite) && f.writeAt(position, buffer, count)) return true;
    Status = 1;
    return false;
}

// The order is: validate, make work names, check disk space, copy, split, resample and requantise
// each channel, mix, then adopt. Work files are removed on every path.
int32_t ConvertPipeline::RunConversion() {
    Status = 0;
    OldFormat = doc_.Format;
    const uint32_t oldBits = OldFormat.BitsPerSample, newBits = s_.NewFormat.BitsPerSample;
    // Only 8- or 16-bit mono or stereo with nonzero rates is accepted, on both the old and the new
    // side.
    if ((oldBits != 8 && oldBits != 16) || OldFormat.Channels < 1 || OldFormat.Channels > 2 ||
        (newBits != 8 && newBits != 16) || s_.NewFormat.Channels < 1 || s_.NewFormat.Channels > 2 ||
        OldFormat.SamplesPerSec == 0 || s_.NewFormat.SamplesPerSec == 0) {
        return Status = 1;
    }
    copy_ = tempName("QZB");
    if (Status == 0) output_ = tempName("QZA");
    if (Status != 0) return Status;

    // The split channels take 4 bytes a sample: 1,000,000 bytes of 16-bit data need 2,000,000
    // bytes.
    const uint64_t need = uint64_t(doc_.DataLength) * 4 / (oldBits / 8);
    const std::string folder = std::filesystem::path(copy_).parent_path().string();
    // Unknown free space lets the work go on. Too little space fails unless confirmSpace exists
    // and accepts.
    if (auto available = platform::freeDiskSpace(folder); available && *available < need) {
        if (!confirmSpace || !confirmSpace(need, *available)) Status = 1;
    }
    if (Status == 0) copyDocument();
    if (Status == 0) {
        const int32_t n = SplitChannels();
        // The channels are done last to first, and the loop stops at the first failure.
        // MixChannels then returns at once because Status is nonzero.
        for (int c = n; Status == 0 && c >= 1; --c) {
            Resample(c);
            Requantise(c);
        }
        MixChannels();
    }
    if (Status == 0) adopt();
    removeWorkFiles();
    return Status;
}

// A document in memory is written in one call. Otherwise each block is fetched from the host and
// written at its own offset, and the last block may be shorter than BufferSize.
bool ConvertPipeline::copyDocument() {
    File out;
    if (!openFile(out, copy_, true)) return Status = 1, false;
    const uint32_t length = doc_.DataLength;
    if (doc_.InMemory) {
        if (!out.writeAt(0, doc_.Data, length)) Status = 1;
        return Status == 0;
    }
    startStep("准备临时文件...");
    for (uint32_t pos = 0; Status == 0 && pos < length; pos += doc_.BufferSize) {
        if (!ProgressUpdate(pos, length) || !ReadBlock(pos)) break;
        if (!out.writeAt(pos, doc_.Data, std::min(doc_.BufferSize, length - pos))) Status = 1;
    }
    return Status == 0;
}

// Returns the channel count, or -1 on failure. Each channel file holds signed samples on the
// 16-bit scale as 4-byte integers.
int32_t ConvertPipeline::SplitChannels() {
    if (Status != 0) return -1;
    channels_ = int(OldFormat.Channels);
    const int bytes = int(OldFormat.BitsPerSample / 8);
    const int64_t frameBytes = OldFormat.BlockAlign;
    // Four seconds a window, whole frames.
    const int64_t frames = std::max<int64_t>(OldFormat.SamplesPerSec * 4, 1);
    HostBlock window(host_), work(host_);
    // window holds four seconds of frames; work holds one run of that many int32 samples per
    // channel, at offset i * frames.
    if (!window.allocate(frames * frameBytes) || !work.allocate(frames * 4 * channels_)) {
        if (noMemory) noMemory();
        return Status = 1, -1;
    }
    for (int i = 0; i < channels_; ++i) {
        current_[i] = tempName("QZM");
        other_[i] = tempName("QZM");
        if (Status != 0) return -1;
    }
    startStep("分拆音频通道...");
    File in;
    if (!openFile(in, copy_, false)) return Status = 1, -1;
    // A trailing partial frame is dropped by the integer division.
    const int64_t total = in.size() / frameBytes;
    File outs[2];
    for (int i = 0; i < channels_; ++i) {
        if (!openFile(outs[i], current_[i], true)) return Status = 1, -1;
    }
    auto* samples = work.get<int32_t>();
    for (int64_t f = 0; f < total; f += frames) {
        if (!ProgressUpdate(f * frameBytes, total * frameBytes)) return -1;
        const int64_t n = std::min(frames, total - f);
        if (!in.readAt(f * frameBytes, window.get(), n * frameBytes)) return Status = 1, -1;
        const uint8_t* p = window.get();
        for (int i = 0; i < channels_; ++i) {
            int32_t* dst = samples + i * frames;
            for (int64_t k = 0; k < n; ++k) {
                const uint8_t* s = p + k * frameBytes + i * bytes;
                // Unsigned 8-bit data is centred and scaled: byte 0 gives -32768 and 255 gives
                // 32512. 16-bit data is read little-endian and sign-extended.
                dst[k] = bytes == 1 ? (int32_t(s[0]) - 128) * 256 : int16_t(uint16_t(s[0] | (s[1] << 8)));
            }
            if (!outs[i].writeAt(f * 4, dst, n * 4)) return Status = 1, -1;
        }
    }
    return channels_;
}

// Status stays 1 until the buffers are ready and the first blocks are read, so every early return
// counts as failure.
void ConvertPipeline::Resample(int channel) {
    const int32_t oldRate = int32_t(OldFormat.SamplesPerSec), newRate = int32_t(s_.NewFormat.SamplesPerSec);
    if (Status != 0 || oldRate == newRate) return;
    Status = 1;
    std::string& from = current_[channel - 1];
    std::string& to = other_[channel - 1];
    TFCKernel kernel;
    int32_t blockBytes = 0, outBytes = 0;
    if (!kernel.SelectKernel(s_.Method) || !kernel.SetRates(oldRate, newRate) || !kernel.SetParams({s_.Quality, 0}) ||
        !kernel.ComputeSizes(blockBytes, outBytes) || blockBytes <= 0) {
        return;
    }
    const int32_t block = blockBytes / 4;
    // Room for the outputs one block owns, however its phase falls.
    outBytes = std::max<int32_t>(outBytes, int32_t((int64_t(block) * newRate / oldRate + 2) * 4));
    HostBlock window(host_), out(host_);
    // The window has three block slots: the one before, the one converted (passed at offset
    // blockBytes) and the one after.
    if (!window.allocate(int64_t(blockBytes) * 3) || !out.allocate(outBytes)) return;
    if (!kernel.SetBuffers(window.get<int32_t>(), blockBytes * 3, out.get<int32_t>(), outBytes) || !kernel.Prepare()) {
        return;
    }
    startStep(oldRate > newRate ? "向下采样..." : "向上采样...");
    File in, dst;
    if (!openFile(in, from, false) || !openFile(dst, to, true)) return;
    const int64_t total = in.size() / 4;
    auto* w = window.get<int32_t>();
    // The block after the one converted sits in the tail; outside the channel the window holds silence.
    auto fill = [&](int64_t first, int32_t* slot) {
        std::fill(slot, slot + block, 0);
        const int64_t n = std::clamp<int64_t>(total - first, 0, block);
        return n == 0 || in.readAt(first * 4, slot, n * 4);
    };
    // At the start the first slot is silence, the middle holds block 0 and the tail block 1.
    if (!fill(0, w + block) || !fill(block, w + 2 * block)) return;
    Status = 0;
    int64_t written = 0;
    for (int64_t first = 0; first < total; first += block) {
        if (!ProgressUpdate(first, total)) return;
        const auto count = int32_t(std::min<int64_t>(block, total - first));
        int32_t used = 0, made = 0;
        // The absolute index first is passed along, so the kernel's phase follows the position in
        // the channel instead of restarting with each block.
        if (!kernel.processContinuous(blockBytes, count * 4, first, used, made) ||
            !dst.writeAt(written, out.get(), made)) {
            Status = 1;
            return;
        }
        written += made;
        // Slides the middle and tail slots down one block. With blocks of 1000 the slots then hold
        // samples 0-999 and 1000-1999, and the tail is refilled with 2000-2999.
        std::memmove(w, w + block, size_t(blockBytes) * 2);
        if (!fill(first + 2 * int64_t(block), w + 2 * block)) return void(Status = 1);
    }
    // current_ now names the converted file. other_ names the old input, which the next stage
    // truncates and reuses.
    std::swap(from, to);
}

// Reads four seconds of 32-bit samples at a time and writes 8-bit unsigned or 16-bit little-endian
// samples, with or without dither.
void ConvertPipeline::Requantise(int channel) {
    if (Status != 0) return;
    Status = 1;
    std::string& from = current_[channel - 1];
    std::string& to = other_[channel - 1];
    const bool eight = s_.NewFormat.BitsPerSample == 8;
    const int64_t chunk = std::max<int64_t>(int64_t(s_.NewFormat.SamplesPerSec) * 4, 1);
    HostBlock in(host_), out(host_);
    if (!in.allocate(chunk * 4) || !out.allocate(chunk * (eight ? 1 : 2))) return;
    startStep("采样率修正...");
    File src, dst;
    if (!openFile(src, from, false) || !openFile(dst, to, true)) return;
    const int64_t total = src.size() / 4;
    Status = 0;
    // A negative level turns dither off even when it is enabled.
    const bool dither = s_.DitherEnabled && s_.DitherLevel >= 0;
    if (dither) DitherInit(int32_t(s_.NewFormat.BitsPerSample), s_.DitherLevel);
    const int64_t step = eight ? 1 : 2;
    for (int64_t first = 0; first < total; first += chunk) {
        if (!ProgressUpdate(first, total)) return;
        const int64_t n = std::min(chunk, total - first);
        if (!src.readAt(first * 4, in.get(), n * 4)) return void(Status = 1);
        const int32_t* s = in.get<int32_t>();
        uint8_t* o = out.get();
        for (int64_t k = 0; k < n; ++k) {
            int32_t v;
            if (dither) {
                // The sample is raised by 2^16 to the 32-bit scale that DitherSample works on, and
                // the result is shifted back down.
                const int64_t y = DitherSample(uint16_t(s_.DitherLevel), 0, double(s[k]) * 65536.0);
                // Shifted in 64 bits: near full scale y passes 2^31, and its low 32 bits would be the other extreme.
                v = ClampSample(y >> 16);
            } else {
                v = ClampSample(s[k]);
            }
            if (eight) {
                // The dither path has rounded to the 8-bit grid already: floor keeps negative samples on it.
                o[k] = uint8_t((dither ? (v >> 8) : (v / 256)) + 128);
            } else {
                const auto u = uint16_t(int16_t(v));
                o[2 * k] = uint8_t(u & 0xFF);
                o[2 * k + 1] = uint8_t(u >> 8);
            }
        }
        // The output offset counts bytes: one per sample at 8 bits, two at 16.
        if (!dst.writeAt(first * step, o, n * step)) return void(Status = 1);
    }
    std::swap(from, to);
}

// Builds the output frames from the requantised channel files. Each new channel is a weighted sum
// of left and right, rounded half to even, when its NeedMix flag is set; otherwise it keeps its
// own input. Mono input stands in for both sides.
void ConvertPipeline::MixChannels() {
    if (Status != 0) return;
    Status = 1;
    const int b = int(s_.NewFormat.BitsPerSample / 8);
    const int outChannels = int(s_.NewFormat.Channels);
    const int64_t chunk = std::max<int64_t>(int64_t(s_.NewFormat.SamplesPerSec) * 4, 1);
    HostBlock ch1(host_), ch2(host_), out(host_);
    if (!ch1.allocate(chunk * b) || (channels_ == 2 && !ch2.allocate(chunk * b)) ||
        !out.allocate(chunk * b * outChannels)) {
        if (noMemory) noMemory();
        return;
    }
    startStep("混合音频通道...");
    File left, right, dst;
    if (!openFile(left, current_[0], false) || (channels_ == 2 && !openFile(right, current_[1], false)) ||
        !openFile(dst, output_, true)) {
        return;
    }
    const int64_t total = left.size() / b;
    // A right channel shorter than the left fails the mix.
    if (channels_ == 2 && right.size() / b < total) return;
    Status = 0;
    auto sample = [b](const uint8_t* p, int64_t k) -> int32_t {
        return b == 1 ? int32_t(p[k]) - 128 : int16_t(uint16_t(p[2 * k] | (p[2 * k + 1] << 8)));
    };
    const int32_t limit = b == 1 ? 127 : 32767;
    auto mix = [&](bool need, float fl, float fr, int32_t l, int32_t r, int32_t keep) {
        const int64_t v = need ? RoundHalfEven((long double)fl * l + (long double)fr * r) : keep;
        // The clamp is symmetric, so an 8-bit sample of -128 is written as -127.
        return int32_t(std::clamp<int64_t>(v, -limit, limit));
    };
    auto store = [b](uint8_t* p, int32_t v) {
        if (b == 1) {
            p[0] = uint8_t(v + 128);
        } else {
            p[0] = uint8_t(uint16_t(int16_t(v)) & 0xFF);
            p[1] = uint8_t(uint16_t(int16_t(v)) >> 8);
        }
    };
    for (int64_t first = 0; first < total; first += chunk) {
        if (!ProgressUpdate(first, total)) return;
        const int64_t n = std::min(chunk, total - first);
        if (!left.readAt(first * b, ch1.get(), n * b) ||
            (channels_ == 2 && !right.readAt(first * b, ch2.get(), n * b))) {
            return void(Status = 1);
        }
        uint8_t* o = out.get();
        for (int64_t k = 0; k < n; ++k) {
            const int32_t l = sample(ch1.get(), k);
            const int32_t r = channels_ == 2 ? sample(ch2.get(), k) : l;
            const int32_t newLeft = mix(s_.NeedMixLeft, s_.MixLeftLeft, s_.MixLeftRight, l, r, l);
            store(o + k * b * outChannels, newLeft);
            if (outChannels == 2) {
                store(o + k * b * 2 + b, mix(s_.NeedMixRight, s_.MixRightLeft, s_.MixRightRight, l, r, r));
            }
        }
        if (!dst.writeAt(first * b * outChannels, o, n * b * outChannels)) return void(Status = 1);
    }
}

// Status stays 1 until the host accepts the data, so each early return fails the conversion.
void ConvertPipeline::adopt() {
    Status = 1;
    File file;
    if (!file.open(output_, File::Mode::Read)) return;
    const int64_t size = file.size();
    // The size must fit in the 32-bit DataLength.
    if (size < 0 || size > int64_t(UINT32_MAX)) return;
    const TWaveFormatRecord format = s_.NewFormat;
    const bool inMemory = uint64_t(size) <= doc_.MemoryThreshold;
    // Data at or under MemoryThreshold is read whole. Larger data gets a buffer of 131072 frames
    // (524288 bytes at BlockAlign 4), filled from the start of the file, and the host is given the
    // file name.
    const auto bufferSize = uint32_t(inMemory ? size : int64_t(format.BlockAlign) * 131072);
    HostBlock data(host_);
    if (!data.allocate(bufferSize)) return;
    if (!file.readAt(0, data.get(), std::min<int64_t>(bufferSize, size))) return;
    file.close();

    const auto length = uint32_t(size);
    int32_t result = 0;
    // A memory-change notice is used only when both the old and the new data are in memory; every
    // other case uses a data-change notice.
    if (inMemory && doc_.InMemory) {
        TNotifyWaveMemoryChangeRecord rec{doc_.WaveIndex, length, data.get(), bufferSize, 1, {}};
        result = host_.call(hsNotifyWaveMemoryChange, rec);
    } else {
        TNotifyWaveDataChangeRecord rec{};
        rec.WaveIndex = doc_.WaveIndex;
        rec.DataLength = length;
        rec.DataFileName = inMemory ? std::string() : output_;
        rec.Data = data.get();
        rec.BufferSize = bufferSize;
        rec.InMemory = inMemory ? 1 : 0;
        result = host_.call(hsNotifyWaveDataChange, rec);
    }
    // On refusal the HostBlock still owns the buffer and frees it, and output_ is removed with the
    // other work files.
    if (result != 0) return;
    // The host owns the block and, on disk, the output file from here on.
    doc_.Data = data.release();
    doc_.DataLength = length;
    doc_.BufferSize = bufferSize;
    doc_.InMemory = inMemory ? 1 : 0;
    if (!inMemory) {
        doc_.DataFileName = output_;
        // Clearing output_ keeps removeWorkFiles from deleting the file the document now uses.
        output_.clear();
    } else {
        doc_.DataFileName = std::string();
    }
    doc_.Format = format;
    // The selection and the view are reset to cover the whole new data, and the vertical range
    // follows the new bit depth.
    doc_.Region = TWaveRegionRecord{};
    doc_.Region.SelEnd = doc_.Region.SelLength = length;
    doc_.View.ViewData = doc_.Data;
    doc_.View.ViewStart = 0;
    doc_.View.ViewEnd = doc_.View.ViewLength = length;
    doc_.View.ViewWindowOffset = 0;
    doc_.View.VerticalRange = format.BitsPerSample == 8 ? 127 : 32767;
    doc_.View.VerticalOffset = 0;
    TNotifyWaveRegionAndFormatRecord rf{doc_.WaveIndex, 0, &doc_.Region, &doc_.View, &doc_.Format};
    Status = host_.call(hsNotifyWaveRegionAndFormat, rf) == 0 ? 0 : 1;
}

} // namespace velmor::convert
