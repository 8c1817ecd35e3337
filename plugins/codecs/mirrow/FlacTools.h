#pragma once
// What Mirrow says to Debian's flac and metaflac and how it reads their answers: the option records, the argument
// vectors of the four runs and the parsers of their output. No process and no Qt here, so every rule is testable
// on captured output.
//
// Rules:
// - Information run (metaflac --no-utf8-convert, four --show-* and --export-tags-to=-), read from standard output
//   only: four number lines (rate, channels, bits, total samples per channel), then NAME=value comments, names
//   compared without case, a later one winning. The file is usable only with all four lines, a rate, channels and
//   bits the host can hold (8 or 16 bits, one or two channels).
// - Progress of flac, piece by piece (pieces end at CR, LF or backspace): "NN% complete" sets the percentage; a
//   decode is complete on a piece that is "done" or ends in ": done", an encode on "wrote <digits> bytes" anywhere
//   in a piece ("Verify OK, wrote ..." too).
// - Encoding always passes -f (the work file exists) and tags go one --set-tag=NAME=value argument each.

#include "CodecTypes.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::mirrow {

using codecs::THostResource;
using codecs::TTag;

inline constexpr const char* kFlacTool = "flac";
inline constexpr const char* kMetaflacTool = "metaflac";

struct TFlacDecodeOptions : codecs::TToolDecodeOptions {};

struct TFLACEncodeOptions {
    int Level = 5;
    bool VerifyOutput = false;
    bool Lax = false;
    bool QuantizationSearch = false;
    bool DecideByEncoder = false;
    bool ManualPrecision = false;
    int LPCPrecision = 5;
    bool UseTag = true;
    TTag Tag;
    THostResource Host;
    std::string EncoderPath, InfoToolPath;
};

std::vector<std::string> InfoArguments(const std::string& source);
// output must not exist: flac refuses to overwrite a file without -f.
std::vector<std::string> DecodeArguments(const TWaveFormatRecord& format, const std::string& dataFile,
                                         const std::string& source);
// frames: the count of sample frames to encode from input (the data file of a document may be longer).
std::vector<std::string> EncodeArguments(const TFLACEncodeOptions& options, const TWaveFormatRecord& format,
                                         const std::string& target, const std::string& input, int64_t frames);
std::vector<std::string> TagArguments(const TTag& tag, const std::string& target);

// Reads the information run's standard output into the decode options.
class TFlacInfoParser {
public:
    explicit TFlacInfoParser(TFlacDecodeOptions& options);
    void Line(std::string_view piece);
    // Checks the four number lines and fills Format, Seconds and the range.
    bool Usable();

private:
    TFlacDecodeOptions& FOptions;
    std::vector<std::string> FNumbers;
    int64_t FTotalSamples = 0;
};

// Reads flac's progress; Percent changes only on progress pieces.
class TFlacProgressParser {
public:
    enum class Kind { Decode, Encode };
    explicit TFlacProgressParser(Kind kind) : FKind(kind) {}
    // True when the piece changed the percentage or completed the run.
    bool Piece(std::string_view piece);
    int Percent = 0;
    bool Completed = false;

private:
    Kind FKind;
};

// The save formats: 11025, 22050 or 44100 Hz, 16 bits, one or two channels.
bool CanSaveFormat(const TWaveFormatRecord& format);

} // namespace velmor::mirrow
