/*
 * Builds argument lists for the FLAC command-line tools and parses what they print. InfoArguments
 * asks for the rate, channels, bits and total samples before the tags, which is the order
 * TFlacInfoParser relies on: the first four lines are those numbers and later lines are tags.
 * Usable then turns the numbers into the options' format and length in seconds.
 * TFlacProgressParser reads the percent and completion from progress output. The decode and encode
 * arguments both use raw little-endian data whose signedness follows the bit depth.
 */
#include "FlacTools.h"

#include "WaveFormatRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <strings.h>

namespace velmor::mirrow {

namespace {

// A decimal number, 0 when the text is not one.
int64_t numberOf(std::string_view text) {
    // Anything but a whole non-negative decimal gives 0: "12a", "-5" and "" all do.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return (ec == std::errc() && end == text.data() + text.size() && value >= 0) ? value : 0;
}

std::string rawFormatSign(const TWaveFormatRecord& format) {
    // 8-bit PCM in a document is unsigned.
    return format.BitsPerSample == 8 ? "--sign=unsigned" : "--sign=signed";
}

// Pairs a tag prefix with the TTag member it fills, so one loop handles all seven tags.
struct CommentField {
    const char* Name;
    std::string TTag::*Field;
};

// DATE fills Year and TRACKNUMBER fills Track; the "=" in each name keeps "TITLE=" from matching a
// line such as "TITLESORT=x".
constexpr CommentField kComments[] = {
    {"ALBUM=", &TTag::Album},     {"ARTIST=", &TTag::Artist}, {"DATE=", &TTag::Year},         {"GENRE=", &TTag::Genre},
    {"COMMENT=", &TTag::Comment}, {"TITLE=", &TTag::Title},   {"TRACKNUMBER=", &TTag::Track},
};

// "wrote <digits> bytes" anywhere in the text.
bool hasWroteBytes(std::string_view text) {
    // The search goes on from one character further, so a "wrote " without digits and " bytes"
    // after it does not hide a later one.
    for (size_t at = text.find("wrote "); at != std::string_view::npos; at = text.find("wrote ", at + 1)) {
        size_t end = at + 6;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // At least one digit is needed: "wrote 1024 bytes" matches, "wrote bytes" does not.
        if (end > at + 6 && text.substr(end, 6) == " bytes") return true;
    }
    return false;
}

} // namespace

std::vector<std::string> InfoArguments(const std::string& source) {
    return {"--no-utf8-convert",
            "--show-sample-rate",
            "--show-channels",
            "--show-bps",
            "--show-total-samples",
            "--export-tags-to=-",
            source};
}

std::vector<std::string> DecodeArguments(const TWaveFormatRecord& format, const std::string& dataFile,
                                         const std::string& source) {
    // The decoded samples go raw and little-endian into dataFile, signed unless they are 8-bit.
    return {"-d",  "-F", "--force-raw-format", rawFormatSign(format), "--endian=little", "--output-name=" + dataFile,
            source};
}

std::vector<std::string> EncodeArguments(const TFLACEncodeOptions& options, const TWaveFormatRecord& format,
                                         const std::string& target, const std::string& input, int64_t frames) {
    // The level is clamped to 0..8, so 12 becomes "-8" and -3 becomes "-0".
    std::vector<std::string> args{"-f",
                                  "-o",
                                  target,
                                  "--force-raw-format",
                                  rawFormatSign(format),
                                  "--endian=little",
                                  "--channels=" + std::to_string(format.Channels),
                                  "--bps=" + std::to_string(format.BitsPerSample),
                                  "--sample-rate=" + std::to_string(format.SamplesPerSec),
                                  "-" + std::to_string(std::clamp(options.Level, 0, 8))};
    if (options.VerifyOutput) args.push_back("-V");
    if (options.Lax) args.push_back("--lax");
    // Only one precision choice is passed: QuantizationSearch wins over DecideByEncoder, which
    // wins over ManualPrecision; with none of them set, no -p or -q is added.
    if (options.QuantizationSearch) {
        args.push_back("-p");
    } else if (options.DecideByEncoder) {
        args.insert(args.end(), {"-q", "0"});
    } else if (options.ManualPrecision) {
        // The precision is clamped to 5..10, so 3 becomes "-q 5".
        args.insert(args.end(), {"-q", std::to_string(std::clamp(options.LPCPrecision, 5, 10))});
    }
    // A frame count of 0 or less adds no limit, so the whole input is encoded.
    if (frames > 0) args.push_back("--until=" + std::to_string(frames));
    args.push_back(input);
    return args;
}

std::vector<std::string> TagArguments(const TTag& tag, const std::string& target) {
    std::vector<std::string> args{"--no-utf8-convert"};
    const std::pair<const char*, const std::string*> fields[] = {
        {"TITLE", &tag.Title}, {"ARTIST", &tag.Artist},     {"ALBUM", &tag.Album},     {"DATE", &tag.Year},
        {"GENRE", &tag.Genre}, {"TRACKNUMBER", &tag.Track}, {"COMMENT", &tag.Comment},
    };
    // Every field is written; an empty one gives "--set-tag=NAME=" with nothing after it.
    for (const auto& [name, value] : fields) args.push_back(std::string("--set-tag=") + name + "=" + *value);
    args.push_back(target);
    return args;
}

// Clears the tag so nothing from an earlier read carries over into this one.
TFlacInfoParser::TFlacInfoParser(TFlacDecodeOptions& options) : FOptions(options) { FOptions.Tag = {}; }

void TFlacInfoParser::Line(std::string_view piece) {
    const std::string line(codecs::Trimmed(piece, " \t"));
    // The first four lines are taken as they come, even empty ones, and Usable then rejects any
    // empty one.
    if (FNumbers.size() < 4) {
        FNumbers.push_back(line);
        return;
    }
    for (const CommentField& c : kComments) {
        const size_t n = std::char_traits<char>::length(c.Name);
        // Prefixes match regardless of case, and a later line for the same tag replaces an earlier
        // one.
        if (line.size() >= n && strncasecmp(line.c_str(), c.Name, n) == 0) FOptions.Tag.*c.Field = line.substr(n);
    }
}

bool TFlacInfoParser::Usable() {
    if (FNumbers.size() < 4) return false;
    for (const std::string& n : FNumbers)
        if (n.empty()) return false;
    const int64_t rate = numberOf(FNumbers[0]), channels = numberOf(FNumbers[1]), bits = numberOf(FNumbers[2]);
    FTotalSamples = numberOf(FNumbers[3]);
    // Only 1 or 2 channels, 1 to 16 bits and a rate up to kMaxWaveSamplesPerSec pass.
    if (rate <= 0 || rate > kMaxWaveSamplesPerSec || channels <= 0 || channels > 2 || bits <= 0 || bits > 16)
        return false;
    FOptions.Format = MakeWaveFormat(uint32_t(rate), uint32_t(channels), uint32_t(bits));
    if (!IsValidWaveFormat(FOptions.Format)) return false;
    // Whole seconds with the fraction cut: 132300 samples at 44100 Hz give 3, 100000 give 2, and a
    // total that is not a number gives 0.
    FOptions.Seconds = FTotalSamples / rate;
    // The range starts as the whole stream.
    FOptions.BeginSecond = 0;
    FOptions.EndSecond = FOptions.Seconds;
    return true;
}

// True when the piece set Percent or completion; false leaves both as they were.
bool TFlacProgressParser::Piece(std::string_view piece) {
    const std::string text(codecs::Trimmed(piece, " \t"));
    if (text.empty()) return false;
    if (FKind == Kind::Decode) {
        // A decode is complete on a bare "done" or on a line ending in ": done".
        if (text == "done" || (text.size() >= 6 && text.compare(text.size() - 6, 6, ": done") == 0)) {
            Percent = 100;
            Completed = true;
            return true;
        }
    } else {
        // An encode is complete once the text holds "wrote", a number and "bytes".
        if (hasWroteBytes(text)) {
            Percent = 100;
            Completed = true;
            return true;
        }
    }
    // The digits just before the last "% complete" are the percent, so "x.flac: 42% complete"
    // gives 42.
    const size_t mark = text.rfind("% complete");
    if (mark == std::string::npos || mark == 0) return false;
    size_t first = mark;
    while (first > 0 && std::isdigit(static_cast<unsigned char>(text[first - 1]))) --first;
    // With no digit before the mark, as in "% complete" alone, nothing changes.
    if (first == mark) return false;
    const int64_t value = numberOf(std::string_view(text).substr(first, mark - first));
    // A value above 100 is ignored, and Percent keeps its earlier value.
    if (value > 100) return false;
    Percent = int(value);
    return true;
}

bool CanSaveFormat(const TWaveFormatRecord& format) {
    const uint32_t rate = format.SamplesPerSec;
    // Only 16-bit PCM at 11025, 22050 or 44100 Hz can be saved.
    return IsValidWaveFormat(format) && format.BitsPerSample == 16 && (rate == 11025 || rate == 22050 || rate == 44100);
}

} // namespace velmor::mirrow
