/*
 * Recognises work-file names by their fixed pattern and holds a work folder, handing the platform
 * a cleanup that removes this user's files whose names match.
 */
#include "WorkFiles.h"

#include "FileNameText.h"
#include "TempFileNameGen.h"
#include "WorkFolder.h"

#include <filesystem>

namespace velmor {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetterOrDigit(char c) { return isUpper(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

} // namespace

bool isWorkFileName(std::string_view name) {
    static constexpr std::string_view kPrefixes[] = {"QZ_", "QZB", "QZM", "QZA", "UDC", "UDD", "FE_"};
    bool prefixed = false;
    for (std::string_view prefix : kPrefixes) prefixed = prefixed || name.substr(0, 3) == prefix;
    // Example: "QZ_ABCDE.tmp" has 12 characters, '.' at index 8 and capitals at 3 to 7; lengths 10
    // to 17 allow an extension of 1 to 8 characters.
    if (!prefixed || name.size() < 10 || name.size() > 17 || name[8] != '.') return false;
    for (size_t i = 3; i < 8; ++i)
        if (!isUpper(name[i])) return false;
    for (size_t i = 9; i < name.size(); ++i)
        if (!isLetterOrDigit(name[i])) return false;
    return true;
}

void holdWorkFolder(const QString& folder) {
    const std::string path = folder.isEmpty() ? DefaultTempFolder() : fileNameBytes(folder);
    // Nothing is held when no folder can be named.
    if (path.empty()) return;
    std::error_code ignored;
    // A folder that cannot be made is not an error here; holding is still asked for.
    std::filesystem::create_directories(path, ignored);
    platform::holdWorkFolder(path, [&path] { platform::removeOwnFiles(path, isWorkFileName); });
}

} // namespace velmor
