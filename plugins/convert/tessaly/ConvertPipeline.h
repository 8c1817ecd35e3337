#pragma once
// The conversion of a whole document to a new rate, sample size and channel layout, streamed through work files in
// the host's temporary folder: a byte copy of the document ("QZB"), one file of 32-bit samples on the 16-bit scale
// per channel, resampled and requantised in turn between two files per channel ("QZM"), and the interleaved output
// ("QZA"), which becomes the document's data in memory or stays as its data file, by the document's threshold.
//
// Rules:
// - Status: 0 done, 1 failed, 3 stopped by the user. Every step runs only while Status is 0; nothing throws.
// - The channel's input position runs on continuously across blocks (processContinuous), so a channel of T samples
//   gives exactly floor(T * new / old) samples, nothing appended, and channels of any length convert.
// - Requantising clamps to -32767..32767; the 8-bit store truncates toward zero, and floors on the dither path.
// - Mixing rounds half to even from the unmixed left and right; a mono source counts as left = right.
// - The document description and the host learn of the new data only after every step succeeded: service 14 when
//   the data stays in memory, 17 whenever it changes between memory and a data file, then 15 for the region, view
//   and format. Work files are deleted and host blocks released on every path.
// - Memory comes from the host (services 1 and 2); "Not Enough Memory!" is shown through noMemory in the split and
//   mix steps. Too little free space in the temporary folder asks confirmSpace; false fails the run.

#include "EffectLink.h"
#include "HostLink.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velmor::convert {

struct ConvertSettings {
    TWaveFormatRecord NewFormat{};
    int32_t Method = 1; // kernel index
    int32_t Quality = 10;
    bool NeedMixLeft = false;
    bool NeedMixRight = false;
    float MixLeftLeft = 0.5f, MixLeftRight = 0.5f, MixRightLeft = 0.5f, MixRightRight = 0.5f;
    bool DitherEnabled = false;
    int32_t DitherLevel = -1;
};

// A PCM format of rate, channels and bits with its block align and byte rate.
TWaveFormatRecord pcmFormat(uint32_t rate, uint32_t channels, uint32_t bits);

// -32767..32767.
int32_t ClampSample(int64_t v);

class ConvertPipeline {
public:
    ConvertPipeline(TWaveObjectInfoAndData& document, sdk::EffectLink& link, const ConvertSettings& settings)
        : doc_(document), link_(link), host_(link.host()), s_(settings) {}
    ~ConvertPipeline();
    ConvertPipeline(const ConvertPipeline&) = delete;
    ConvertPipeline& operator=(const ConvertPipeline&) = delete;

    std::function<void()> noMemory;
    std::function<bool(uint64_t need, uint64_t available)> confirmSpace;

    // The whole chain, the host told of the result; leaves and answers Status.
    int32_t RunConversion();
    int32_t Status = 0;

private:
    int32_t SplitChannels();
    void Resample(int channel);
    void Requantise(int channel);
    void MixChannels();
    void adopt();
    bool copyDocument();

    bool ReadChannel(const std::string& file, int64_t position, void* buffer, int64_t count);
    bool WriteChannel(const std::string& file, int64_t position, const void* buffer, int64_t count);
    bool ReadBlock(uint32_t position);
    // A progress step: false (Status 3) when the user stopped; sends only whole-percent changes.
    bool ProgressUpdate(int64_t position, int64_t total);
    void startStep(const char* text);
    std::string tempName(const char* prefix);
    void removeWorkFiles();

    TWaveObjectInfoAndData& doc_;
    sdk::EffectLink& link_;
    const sdk::HostLink& host_;
    ConvertSettings s_;
    TWaveFormatRecord OldFormat{};
    std::string copy_, output_;
    std::string current_[2], other_[2];
    int channels_ = 0;
    int32_t lastPercent_ = -1;
};

} // namespace velmor::convert
