#pragma once
// The RIFF/WAVE container as far as this program needs it: PCM 8/16-bit mono or stereo, the samples of the first
// "data" chunk and the text tags of LIST/INFO chunks. Reading walks the chunk list without ever touching a byte
// outside the chunk it is in; writing lays out a canonical file with the tags in front of the samples.

#include "File.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::wavio {

struct TInfoTag {
    int List = 0; // index into the file-information lists
    std::string Text;
};

struct TRiffWave {
    TWaveFormatRecord Format{};
    int64_t DataOffset = 0;
    uint32_t DataSize = 0;         // the sample bytes there are; may end in a partial frame
    uint32_t DeclaredDataSize = 0; // as the "data" chunk says: more than DataSize when the file was cut short
    std::vector<TInfoTag> Tags;
};

// 8-bit or 16-bit, one or two channels, a block align that matches them and a rate the host accepts.
bool IsSupportedFormat(const TWaveFormatRecord& f);

// prOK, or prHeaderReadError when a chunk runs past the end of the file (or of the RIFF chunk) before the format and
// the samples were found, or prInvalidFile for anything that is not RIFF/WAVE with a supported PCM format. Samples
// that run past the end of the file (a recording that ended in a crash) are read as far as they go, when the format
// came before them.
int32_t ReadRiffWave(const velmor::platform::File& file, int64_t fileSize, TRiffWave& wave);

// The bytes around the samples of a new file, kept apart so that a failed write can be told by its part.
struct TRiffLayout {
    std::string Header;     // "RIFF", size, "WAVE" and the "fmt " chunk
    std::string Info;       // the LIST/INFO chunk, empty without tags
    std::string DataHeader; // "data" and its size
    bool PadByte = false;   // an odd data size is followed by one zero byte
};

// False when the file would not fit the 32-bit RIFF size.
bool BuildRiffWave(const TWaveFormatRecord& f, const std::vector<TInfoTag>& tags, uint32_t dataSize,
                   TRiffLayout& layout);

// Tag bytes as UTF-8: UTF-8 stays as it is; anything else was most likely written on a Chinese Windows system and is
// read as GB18030, and bytes that are not even that are read as Latin-1.
std::string TagTextToUtf8(std::string_view raw);

} // namespace velmor::wavio
