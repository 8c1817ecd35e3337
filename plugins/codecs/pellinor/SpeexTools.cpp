/*
 * Builds the argument vectors for speexdec and speexenc from the option records, and reads the
 * decoder's messages into a wave format. DecodeArguments and EncodeArguments depend only on their
 * inputs. TSpeexDecodeParser collects a rate and a channel count across the pieces of one run, and
 * Format turns them into a 16-bit format once the run is over.
 */
#include "SpeexTools.h"

#include "WaveFormatRules.h"

#include <algorithm>
#include <charconv>

namespace velmor::pellinor {

namespace {

// Clamps to the dialog's 12..256 kbps range, then multiplies by 1000 in 64 bits: 50 gives "50000",
// 5 gives "12000" and 300 gives "256000".
std::string bitsPerSecond(int kbps) { return std::to_string(int64_t(std::clamp(kbps, 12, 256)) * 1000); }

} // namespace

std::vector<std::string> DecodeArguments(const TSpeexDecodeOptions& options, const std::string& source,
                                         const std::string& dataFile) {
    std::vector<std::string> args;
    // A zero frequency leaves the rate to the file, so no --rate pair is passed.
    if (options.Frequency > 0) args.insert(args.end(), {"--rate", std::to_string(options.Frequency)});
    args.push_back(options.PerceptualEnhancement ? "--enh" : "--no-enh");
    if (options.Channels == 1) args.push_back("--mono");
    if (options.Channels == 2) args.push_back("--stereo");
    static const char* const kForce[] = {"--force-nb", "--force-wb", "--force-uwb"};
    // Bandwidth 1..3 picks the switch at index Bandwidth - 1, and 0 adds nothing. Example:
    // Frequency 0, enhancement on, Channels 0 and Bandwidth 2 give --enh --force-wb source
    // dataFile.
    if (options.Bandwidth >= 1 && options.Bandwidth <= 3) args.push_back(kForce[options.Bandwidth - 1]);
    args.push_back(source);
    args.push_back(dataFile);
    return args;
}

std::vector<std::string> EncodeArguments(const TSpeexEncodeOptions& o, const TWaveFormatRecord& format,
                                         const std::string& input, const std::string& target) {
    // The raw input is described in full: little-endian, the format's rate, 8 or 16 bits, and
    // --stereo only for two channels.
    std::vector<std::string> args{"--le", "--rate", std::to_string(format.SamplesPerSec),
                                  format.BitsPerSample == 8 ? "--8bit" : "--16bit"};
    if (format.Channels == 2) args.push_back("--stereo");
    static const char* const kBand[] = {"-n", "-w", "-u"};
    // Band 3 (as the source) adds no band switch.
    if (o.Band >= 0 && o.Band <= 2) args.push_back(kBand[o.Band]);
    args.insert(args.end(), {"--quality", std::to_string(std::clamp(o.Quality, 0, 10))});
    if (!o.IgnoreBitrate) args.insert(args.end(), {"--bitrate", bitsPerSecond(o.Bitrate)});
    if (o.VBR) args.push_back("--vbr");
    if (o.ABR) args.insert(args.end(), {"--abr", bitsPerSecond(o.ABRBitrate)});
    if (o.VAD) args.push_back("--vad");
    if (o.DTX) args.push_back("--dtx");
    if (o.EnableComplexity) args.insert(args.end(), {"--comp", std::to_string(std::clamp(o.Complexity, 0, 10))});
    if (o.EnableFrames) args.insert(args.end(), {"--nframes", std::to_string(std::clamp(o.Frames, 1, 10))});
    args.push_back(input);
    args.push_back(target);
    return args;
}

void TSpeexDecodeParser::Piece(std::string_view piece) {
    const std::string_view line = codecs::Trimmed(piece);
    if (line.empty()) return;
    const size_t hz = line.find("Hz");
    if (line.substr(0, 8) == "Decoding" && hz != std::string_view::npos) {
        // From the tenth character up to the blank before "Hz".
        const size_t first = 9, last = hz > 0 && line[hz - 1] == ' ' ? hz - 1 : hz;
        // For "Decoding 16000 Hz ...", "Hz" sits at 15 and the blank at 14, so the text is
        // characters 9..13, "16000". A later piece of the same shape overwrites the rate.
        const std::string_view text = first < last ? line.substr(first, last - first) : std::string_view{};
        int64_t rate = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
        // The whole text must parse as a number, and an empty text does not count; anything else
        // sets the rate to 44100.
        FRate = (ec == std::errc() && end == text.data() + text.size() && !text.empty()) ? rate : 44100;
    }
    // Stereo wins: once two channels are seen, a later "(mono" piece does not lower the count.
    if (line.find("(stereo") != std::string_view::npos)
        FChannels = 2;
    else if (line.find("(mono") != std::string_view::npos && FChannels != 2)
        FChannels = 1;
}

bool TSpeexDecodeParser::Format(TWaveFormatRecord& format) const {
    // A rate above zero and within the host's limit is required, and so is a channel mark; the
    // sample size is always 16 bits.
    if (FRate <= 0 || FRate > kMaxWaveSamplesPerSec || FChannels == 0) return false;
    format = MakeWaveFormat(uint32_t(FRate), uint32_t(FChannels), 16);
    return IsValidWaveFormat(format);
}

bool CanSaveFormat(const TWaveFormatRecord& format) { return IsValidWaveFormat(format); }

} // namespace velmor::pellinor
