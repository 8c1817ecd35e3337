/*
 * Gives a file name typed in a save dialog the extension of the chosen filter pair, and picks
 * description-and-mask pairs out of a "|"-separated filter. Both functions read their fields
 * through GetField, with pair n at fields 2n - 2 and 2n - 1.
 */
#include "MakeFileNameExt.h"

#include "Length2Time.h"

#include <limits>

namespace velmor {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The extension with its dot: from the last "." after the last "/", or "" when there is none.
std::string extensionOf(const std::string& fileName) {
    // The search includes "/" so that a dot in a folder name is not taken as an extension:
    // "dir.x/file" gives "".
    const auto pos = fileName.find_last_of("./");
    if (pos == std::string::npos || fileName[pos] != '.') return {};
    return fileName.substr(pos);
}

// Field number index of the filter split at "|", for an index computed in 64 bits.
std::string filterField(const std::string& filter, int64_t index) {
    std::string field;
    // An index of -1 (from a filterIndex of 0) or one beyond the int32 range gives "" without
    // calling GetField.
    if (index >= 0 && index <= std::numeric_limits<int32_t>::max())
        GetField(filter, "|", static_cast<int32_t>(index), field);
    return field;
}

} // namespace

void MakeFileNameExt(const std::string& fileName, const std::string& filter, int32_t filterIndex, std::string& result) {
    std::string mask = filterField(filter, 2 * int64_t(filterIndex) - 1);
    const std::string ext = upper(extensionOf(fileName));
    // With filter "MP3|*.mp3;*.mp2" and index 1, a name "song.wav" has the extension ".WAV", which
    // is not in the mask. The mask becomes ".mp3", ".WAV" is not in the upper-cased filter either,
    // and the result is "song.wav.mp3".
    if (ext.empty() || mask.find(ext) == std::string::npos) {
        const auto dot = mask.find('.');
        if (dot == std::string::npos) {
            mask.clear();
        } else {
            mask.erase(0, dot);
            const auto semicolon = mask.find(';');
            if (semicolon != std::string::npos) mask.resize(semicolon);
        }
    }
    // A mask of "*.*" reduces to ".*", which names no extension, so nothing is appended.
    if (mask == ".*") mask.clear();
    // The name is built in a copy and moved out last, so result may be the same object as
    // fileName.
    std::string name = fileName;
    if (ext.empty() || upper(filter).find(ext) == std::string::npos) name += mask;
    result = std::move(name);
}

void GetFilterItem(const std::string& filter, int32_t index, std::string& item) {
    item = filterField(filter, 2 * int64_t(index) - 2) + "|" + filterField(filter, 2 * int64_t(index) - 1);
}

} // namespace velmor
