#pragma once
// The records the codec plug-ins share: the tag texts of one file (TTag), where the host program lies and which
// window owns the dialogs (THostResource), and what a decode through an outside tool keeps (TToolDecodeOptions).
// Plain values; option records of each codec hold them. Trimmed is the tool parsers' one trim.

#include "VelmorPlugInCommon.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::codecs {

// text without the blanks around it, as the tool parsers read their pieces.
inline std::string_view Trimmed(std::string_view text, std::string_view blanks = " \t\r\n") {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

struct TTag {
    std::string Title, Artist, Album, Year, Genre, Track, Comment;
};

struct THostResource {
    std::string HostExeName;      // the host program's path
    void* ParentWindow = nullptr; // the host's main QWidget, owner of the dialogs
};

// What a decode through an outside tool keeps from its details run and its range dialog.
struct TToolDecodeOptions {
    int64_t BeginSecond = 0;
    int64_t EndSecond = 0;
    int64_t Seconds = 0;
    bool ToEndOfFile = true;
    TTag Tag;
    THostResource Host;
    TWaveFormatRecord Format{};
    std::string DecoderPath, InfoToolPath;
};

// A tag field and the file-information list it lives in, in the order the lines are added on open: Artist (IART),
// Album (IPRD), Title (ISBJ), Track (ISRC), Year (ICRD), Comment (ICMT), Genre (IGNR).
struct TTagList {
    std::string TTag::*Field;
    int List;         // 0-based list of the document
    const char* Name; // "Artist", as it stands in the lines
};

inline constexpr std::array<TTagList, 7> kTagLists{{
    {&TTag::Artist, 0, "Artist"},
    {&TTag::Album, 1, "Album"},
    {&TTag::Title, 2, "Title"},
    {&TTag::Track, 3, "Track"},
    {&TTag::Year, 6, "Year"},
    {&TTag::Comment, 8, "Comment"},
    {&TTag::Genre, 10, "Genre"},
}};

} // namespace velmor::codecs
