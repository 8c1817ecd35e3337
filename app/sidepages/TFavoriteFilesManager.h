#pragma once
// The favourite files and folders of the favorites page, kept in one INI file ("FAVORITE.INI" in the settings folder):
// section "FavoriteFiles", keys "0", "1", ... with one path each, read until the first missing or empty value. A path
// ending with "/" is a folder. Duplicates are allowed. No Qt, no widgets.
//
// Failures are reported, never thrown: every operation returns false and LastError() names the file and the reason.
// A file that exists but cannot be read, or holds no INI text, leaves the list as it was, and the manager then refuses
// to write that file (Save with no name, and the destructor), so a favorites file it could not read is never
// replaced by a shorter list. A missing file is an empty list that the first save creates.

#include <string>
#include <vector>

namespace velmor {

inline constexpr const char* kFavoriteFilesName = "FAVORITE.INI";
inline constexpr const char* kFavoriteFilesSection = "FavoriteFiles";

class TFavoriteFilesManager {
public:
    // Remembers the file and loads it (an empty name loads nothing).
    explicit TFavoriteFilesManager(std::string fileName);
    // Saves to the remembered file when it was read (or did not exist).
    ~TFavoriteFilesManager();
    TFavoriteFilesManager(const TFavoriteFilesManager&) = delete;
    TFavoriteFilesManager& operator=(const TFavoriteFilesManager&) = delete;

    // fileName empty: the remembered file (none remembered: false).
    bool Load(const std::string& fileName = {});
    bool Save(const std::string& fileName = {});
    bool Add(const std::string& path);
    bool Delete(int index);

    const std::string& FileName() const { return FileName_; }
    const std::vector<std::string>& Items() const { return Items_; }
    // False after the remembered file failed to load: saves to it are refused until a load succeeds.
    bool Writable() const { return writable_; }
    const std::string& LastError() const { return lastError_; }

private:
    bool fail(const std::string& text);

    std::string FileName_;
    std::vector<std::string> Items_;
    bool writable_ = true;
    std::string lastError_;
};

} // namespace velmor
