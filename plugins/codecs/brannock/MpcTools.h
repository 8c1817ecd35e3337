#pragma once
// What Brannock says to Debian's mpcdec and mpcenc and how it reads their answers: the option records, the argument
// vectors of the three runs and the parsers of their output. No process and no Qt here, so every rule is testable on
// captured output.
//
// Rules:
// - Details run (mpcdec -i), read from standard error: "samplerate: N Hz", "channels: N" and "length: m:ss (N
//   samples)". The file is usable only with all three, a rate the host can hold, one or two channels and some
//   samples; the duration is samples div rate. Tags come from the file's APEv2 tag (ApeTag.h), not from the tool.
// - Decode run (mpcdec -r): complete on a piece "<N> samples decoded in ..." (and the tool's exit code 0); the
//   data file must then hold exactly N frames, as the tool ignores failed writes.
// - Encode run (mpcenc): pieces end at CR or LF; pieces holding "%" are skipped (the table head); otherwise the
//   first three characters are the percentage when they are an integer ("100.0" gives 100, "45.3" and "-.-" keep
//   the last one); 100 or more completes the run.
// - Encoding always passes --overwrite (the tool spins forever asking otherwise) and --verbose, then --<profile>,
//   the enabled groups, and "--tag" "NAME=value" pairs, one argument each. Numbers never depend on the locale: 6.5
//   is "6.5", 18.0 is "18".

#include "CodecTypes.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::brannock {

using codecs::THostResource;
using codecs::TTag;

inline constexpr const char* kDecoderTool = "mpcdec";
inline constexpr const char* kEncoderTool = "mpcenc";

struct TMPCDecodeOptions : codecs::TToolDecodeOptions {
    int64_t Samples = 0; // per channel, as the details run told
};

struct TMPCEncodeOptions {
    int Profile = 3;
    int Quality = 5;
    double NMT = 6.5, TMN = 18.0, PNS = 0.0;
    bool EnableMaskingThresholds = false;
    int Bandwidth = 22000;
    double MinSMR = 1.0;
    int LTQType = 5;
    int LTQRollOff = 50;
    double LTQGain = 0.0, LTQMax = 76.0;
    int LTQVar = 1;
    int TmpMask = 1;
    bool EnableATHBandwidth = false;
    int MS = 11;
    int ANS = 6;
    int CVD = 2;
    double ShortThr = 5.0, TransDet = 100.0;
    int MinVal = 1;
    bool XLevel = false;
    bool EnableStuff = false;
    bool UseTag = true;
    TTag Tag;
    THostResource Host;
    std::string EncoderPath, InfoToolPath;
};

// "telephone" ... "braindead"; any other profile "standard".
std::string ProfileName(int profile);
// The shortest text that reads back as the same double, with "." whatever the locale.
std::string NumberText(double value);

std::vector<std::string> InfoArguments(const std::string& source);
std::vector<std::string> DecodeArguments(const std::string& source, const std::string& dataFile);
// input must end in ".raw" (44.1 kHz 16-bit stereo to the tool), target in ".mpc".
std::vector<std::string> EncodeArguments(const TMPCEncodeOptions& options, const std::string& input,
                                         const std::string& target);

// Reads the details run into the decode options.
class TMpcInfoParser {
public:
    explicit TMpcInfoParser(TMPCDecodeOptions& options);
    void Line(std::string_view piece);
    // Checks what was read and fills Format, Samples, Seconds and the range.
    bool Usable();

private:
    TMPCDecodeOptions& FOptions;
    int64_t FRate = 0, FChannels = 0, FSamples = 0;
};

class TMpcDecodeParser {
public:
    void Piece(std::string_view piece);
    bool Completed = false;
    int64_t Samples = 0; // per channel, as the tool counted them
};

class TMpcEncodeParser {
public:
    // True when the piece gave a percentage.
    bool Piece(std::string_view piece);
    int Percent = 0;
    bool Completed = false;
};

// The one format the encoder takes as raw input: 44100 Hz, 16 bits, two channels.
bool CanSaveFormat(const TWaveFormatRecord& format);

} // namespace velmor::brannock
