#pragma once
// What Pellinor says to Debian's speexdec and speexenc and how it reads their answers: the option records, the
// argument vectors of both runs and the parser of the decoder's messages. No process and no Qt here, so every rule is
// testable on captured output.
//
// Rules:
// - Decoder messages, piece by piece from both streams: a trimmed piece that begins with "Decoding" and holds "Hz"
//   gives the rate, the text from its tenth character up to the blank before "Hz" (44100 when that is no number);
//   any piece with "(stereo" makes two channels, else one with "(mono" one. Without a rate and a channel mark of its
//   own run the decode has no format: nothing is kept from an earlier run.
// - The encoder gets the bit rates in bits per second (the dialog shows kbps), every option and value as its own
//   argument, the input and the target last. The tag texts are kept for the dialog only and never reach the file.

#include "CodecTypes.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::pellinor {

using codecs::THostResource;
using codecs::TTag;

inline constexpr const char* kSpeexDecoder = "speexdec";
inline constexpr const char* kSpeexEncoder = "speexenc";

struct TSpeexDecodeOptions {
    int Frequency = 0; // 0: as in the file
    bool PerceptualEnhancement = true;
    int Channels = 0;  // 0 as in the file, 1 mono, 2 stereo
    int Bandwidth = 0; // 0 as in the file, 1 narrow, 2 wide, 3 ultra-wide
    int64_t BeginSecond = 0, EndSecond = 0, Seconds = 0;
    bool ToEndOfFile = true;
    TTag Tag;
    THostResource Host;
    TWaveFormatRecord Format{};
    std::string DecoderPath;
};

struct TSpeexEncodeOptions {
    int Band = 3; // 0 narrow, 1 wide, 2 ultra-wide, 3 as the source
    int Quality = 8;
    bool IgnoreBitrate = true;
    int Bitrate = 50; // kbps
    bool VBR = false;
    bool ABR = false;
    int ABRBitrate = 50; // kbps
    bool VAD = false;
    bool DTX = false;
    bool EnableComplexity = false;
    int Complexity = 3;
    bool EnableFrames = false;
    int Frames = 1;
    bool UseTag = true;
    TTag Tag;
    THostResource Host;
    std::string EncoderPath;
};

// The rates the decode dialog offers after "As it is" (item 0, which means 0).
inline constexpr int kDecodeFrequencies[] = {48000, 44100, 32075, 32000, 22050, 16000, 11025, 8000, 6000};

std::vector<std::string> DecodeArguments(const TSpeexDecodeOptions& options, const std::string& source,
                                         const std::string& dataFile);
std::vector<std::string> EncodeArguments(const TSpeexEncodeOptions& options, const TWaveFormatRecord& format,
                                         const std::string& input, const std::string& target);

// Reads speexdec's messages of one run.
class TSpeexDecodeParser {
public:
    void Piece(std::string_view piece);
    // The decoded format (16 bits), or false when the messages named no rate or no channels, or a rate the host
    // cannot hold.
    bool Format(TWaveFormatRecord& format) const;

private:
    int64_t FRate = 0;
    int FChannels = 0;
};

// What speexenc can read from a document: 8 or 16 bits, one or two channels.
bool CanSaveFormat(const TWaveFormatRecord& format);

} // namespace velmor::pellinor
