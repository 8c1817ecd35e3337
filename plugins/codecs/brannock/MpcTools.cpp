/*
 * Builds the mpcdec and mpcenc command lines from the options and reads their output back.
 * TMpcInfoParser gathers rate, channels and length from the info run and, when Usable succeeds,
 * writes the format into the decode options. TMpcDecodeParser and TMpcEncodeParser turn the
 * decoder's final line and the encoder's progress lines into a sample count, a percentage and a
 * completed flag.
 */
#include "MpcTools.h"

#include "WaveFormatRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace velmor::brannock {

namespace {

// The decimal number at the start of text (after blanks), 0 when there is none.
int64_t leadingNumber(std::string_view text) {
    text = codecs::Trimmed(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Negative values and values that fail to parse give 0, so callers treat 0 as missing.
    return ec == std::errc() && value > 0 ? value : 0;
}

std::string intText(int value) { return std::to_string(value); }

} // namespace

std::string ProfileName(int profile) {
    static constexpr std::array<const char*, 7> kNames{"telephone", "thumb",  "radio",    "standard",
                                                       "xtreme",    "insane", "braindead"};
    // Out-of-range profiles fall back to "standard", so the profile switch is always valid.
    return profile >= 0 && profile < int(kNames.size()) ? kNames[size_t(profile)] : "standard";
}

std::string NumberText(double value) {
    std::array<char, 64> text{};
    // to_chars writes the shortest text that reads back the same, without locale: 6.5 gives "6.5".
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? std::string(text.data(), end) : "0";
}

std::vector<std::string> InfoArguments(const std::string& source) { return {"-i", source}; }

std::vector<std::string> DecodeArguments(const std::string& source, const std::string& dataFile) {
    return {"-r", source, dataFile};
}

std::vector<std::string> EncodeArguments(const TMPCEncodeOptions& o, const std::string& input,
                                         const std::string& target) {
    // Each option group is sent only when its switch is on. The seven tags are always sent when
    // UseTag is set, even empty ones. Input and target always come last.
    std::vector<std::string> args{"--overwrite", "--verbose", "--" + ProfileName(o.Profile)};
    auto add = [&](const char* option, const std::string& value) { args.insert(args.end(), {option, value}); };
    if (o.EnableMaskingThresholds) {
        add("--quality", intText(o.Quality));
        add("--nmt", NumberText(o.NMT));
        add("--tmn", NumberText(o.TMN));
        add("--pns", NumberText(o.PNS));
    }
    if (o.EnableATHBandwidth) {
        add("--bw", intText(o.Bandwidth));
        add("--minSMR", NumberText(o.MinSMR));
        const int rollOff = std::clamp(o.LTQRollOff, 0, 99);
        // Type and roll-off are packed into three digits: type 3 with roll-off 5 gives "305".
        add("--ltq", intText(std::clamp(o.LTQType, 0, 9)) + (rollOff < 10 ? "0" : "") + intText(rollOff));
        add("--ltq_gain", NumberText(o.LTQGain));
        add("--ltq_max", NumberText(o.LTQMax));
        add("--ltq_var", intText(o.LTQVar));
        add("--tmpMask", intText(o.TmpMask));
    }
    if (o.EnableStuff) {
        add("--ms", intText(o.MS));
        add("--ans", intText(o.ANS));
        add("--cvd", intText(o.CVD));
        add("--shortthr", NumberText(o.ShortThr));
        add("--transdet", NumberText(o.TransDet));
        add("--minval", intText(o.MinVal));
        if (o.XLevel) args.push_back("--xlevel");
    }
    if (o.UseTag) {
        const std::pair<const char*, const std::string*> tags[] = {
            {"TITLE", &o.Tag.Title}, {"ARTIST", &o.Tag.Artist}, {"ALBUM", &o.Tag.Album},     {"YEAR", &o.Tag.Year},
            {"GENRE", &o.Tag.Genre}, {"TRACK", &o.Tag.Track},   {"COMMENT", &o.Tag.Comment},
        };
        for (const auto& [name, value] : tags) add("--tag", std::string(name) + "=" + *value);
    }
    args.push_back(input);
    args.push_back(target);
    return args;
}

// Clearing the tag here means a failed details run never keeps an earlier file's tag.
TMpcInfoParser::TMpcInfoParser(TMPCDecodeOptions& options) : FOptions(options) { FOptions.Tag = {}; }

void TMpcInfoParser::Line(std::string_view piece) {
    const std::string_view line = codecs::Trimmed(piece);
    if (line.starts_with("samplerate:")) {
        // 11 and 9 are the lengths of the matched prefixes.
        FRate = leadingNumber(line.substr(11));
    } else if (line.starts_with("channels:")) {
        FChannels = leadingNumber(line.substr(9));
    } else if (line.starts_with("length:")) {
        // Takes the number between "(" and " samples)": "(441000 samples)" gives 441000; any other
        // shape gives 0.
        const size_t open = line.find('(');
        const size_t word = line.find(" samples)");
        FSamples = (open != std::string_view::npos && word != std::string_view::npos && word > open)
                       ? leadingNumber(line.substr(open + 1, word - open - 1))
                       : 0;
    }
}

bool TMpcInfoParser::Usable() {
    // Without any of the three lines the file is not one the tool could read: never an earlier call's format.
    if (FRate <= 0 || FRate > kMaxWaveSamplesPerSec || FChannels < 1 || FChannels > 2 || FSamples <= 0) return false;
    FOptions.Format = MakeWaveFormat(uint32_t(FRate), uint32_t(FChannels), 16);
    if (!IsValidWaveFormat(FOptions.Format)) return false;
    FOptions.Samples = FSamples;
    // Whole seconds, rounded down: 441000 samples at 44100 give 10.
    FOptions.Seconds = FSamples / FRate;
    FOptions.BeginSecond = 0;
    FOptions.EndSecond = FOptions.Seconds;
    return true;
}

void TMpcDecodeParser::Piece(std::string_view piece) {
    // Only the decoder's final line matters; its leading number is the sample count, and seeing it
    // at all marks completion.
    if (piece.find("samples decoded in") == std::string_view::npos) return;
    Completed = true;
    Samples = leadingNumber(piece);
}

// Accepts a piece only when its first three characters are a whole non-negative integer: "042…"
// gives 42, while "42." fails. Percent is capped at 100, and reaching 100 marks completion. It
// returns true only when Percent was updated.
bool TMpcEncodeParser::Piece(std::string_view piece) {
    const std::string_view text = codecs::Trimmed(piece);
    if (text.empty() || text.find('%') != std::string_view::npos || text.size() < 3) return false;
    int value = 0;
    const std::string_view head = text.substr(0, 3);
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
    if (ec != std::errc() || end != head.data() + head.size() || value < 0) return false;
    Percent = std::min(value, 100);
    if (value >= 100) Completed = true;
    return true;
}

bool CanSaveFormat(const TWaveFormatRecord& format) {
    return format.SamplesPerSec == 44100 && format.BitsPerSample == 16 && format.Channels == 2 &&
           IsValidWaveFormat(format);
}

} // namespace velmor::brannock
