#pragma once
// The RIFF INFO tags a document carries and the ID3v1 genre names, shared by the program
// and the codec plug-ins. Constant tables (UTF-8), ready before any code runs and never written.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

inline constexpr int kRiffInfoCount = 23;
inline constexpr int kGenreCount = 126;

// Three parallel arrays indexed 1 to 23 (element 0 is empty): the four-letter INFO chunk identifier, the Chinese
// short name and the one-line description. Row i belongs to file-information list i - 1 of a document.
struct TRIFFInfoDetail {
    std::array<std::string_view, kRiffInfoCount + 1> IDs;
    std::array<std::string_view, kRiffInfoCount + 1> Names;
    std::array<std::string_view, kRiffInfoCount + 1> Descriptions;
};

extern const TRIFFInfoDetail RIFFInfoDetail;

// ID3v1 genre names in genre-number order, spelled exactly as the original table ("Progessive Rock", ...).
extern const std::array<std::string_view, kGenreCount> GenreNames;

// Name := GenreNames[Index] for Index 0..125, else "Unknown".
void GetGenreName(int32_t index, std::string& name);

} // namespace velmor
