#pragma once
// What the codec plug-ins do alike with a document description: the file-information lines they add on open and
// take back on save, the format text for the host, and the placing of decoded PCM (a raw file written by a decoder)
// into the document, in memory or kept in its data file.
//
// Rules:
// - AddInfoLines appends "<prefix><Name>: <value>" to the seven lists of kTagLists, in that order, also for empty
//   values.
// - TagsFromDocument takes the first line of each of those lists that has one. A line that begins with any codec's
//   prefix ("MPC - ", "FLAC - ", "MP3 - ") loses that prefix and everything up to the first ":" after it and is
//   trimmed; other lines are taken whole. Fields whose list is empty keep the value they had; the answer tells
//   which fields were taken.
// - PlaceDecodedData refuses (1) a range that begins after its end or after the decoded data; a length beyond what
//   the contract's 32-bit sizes can describe, like a refused memory block, gives 7. A range that reaches the end of
//   the decoded data keeps every byte; a partial frame at the end is left out. The caller deletes the data file when
//   the answer is not 0 or the data went to memory.

#include "CodecTypes.h"
#include "HostLink.h"
#include "VelmorPlugInCommon.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmor::codecs {

// The largest data the contract's 32-bit fields can carry with room for a window behind it.
inline constexpr int64_t kMaxDecodedBytes = int64_t(INT32_MAX) - 4 * (int64_t(1) << 19);

void AddInfoLines(TWaveObjectInfoAndData& wave, const std::string& prefix, const TTag& tag);
// Which of kTagLists' fields were taken from the document.
std::array<bool, kTagLists.size()> TagsFromDocument(const TWaveObjectInfoAndData& wave, TTag& tag);
// The value of a saved line with any codec's prefix removed.
std::string TagValueOf(std::string_view line);

// "44100Hz,2 Channels,16 Bits".
std::string FormatText(const TWaveFormatRecord& format);

struct TDecodeRange {
    int64_t BeginSecond = 0;
    int64_t EndSecond = 0;
    bool ToEndOfFile = true;
};

int32_t PlaceDecodedData(const sdk::HostLink& host, TWaveObjectInfoAndData& wave, const TWaveFormatRecord& format,
                         const TDecodeRange& range, bool& dataFileKept);

} // namespace velmor::codecs
