#pragma once
// The records the codec plug-ins share: the tag texts of one file (TTag) and where the host program lies and which
// window owns the dialogs (THostResource). Plain values; option records of each codec hold them.

#include <array>
#include <string>

namespace velmor::codecs {

struct TTag {
    std::string Title, Artist, Album, Year, Genre, Track, Comment;
};

struct THostResource {
    std::string HostExeName;      // the host program's path
    void* ParentWindow = nullptr; // the host's main QWidget, owner of the dialogs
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
