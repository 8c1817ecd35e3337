#pragma once
// A workspace: a named tree of groups holding references to files and folders, kept in a workspace file (VWK, INI
// text). No Qt, no widgets.
//
// Groups are paths: the root "/" (always group 0), then group names from the root down, joined by the separator
// "|" ("/|A|B" is B inside A). A path is normalised by trimming blanks and removing separators at both ends, as often
// as needed. Each group holds entries; an entry ending with "/" is a folder. Entries and group paths compare exactly
// (file names on Linux differ by case).
//
// File layout: "General"/"ProjectName"; "Group" keys "0", "1", ... with the group paths ("/" at key 0); one section
// "File"+i per group i with its entries under "0", "1", .... Lists are read until the first missing or empty key, and a
// group value "/" is skipped. A save erases and rewrites "Group" and each "File"+i it writes; sections of higher
// numbers left from an older save stay in the file, and the group count keeps them from being read back.
//
// Every operation returns false instead of throwing. A load that fails (unreadable file, no INI text, not a workspace)
// changes nothing and names the file in LastError(); so does a save that fails, and the workspace then stays unsaved.

#include <string>
#include <vector>

namespace velmor {

class TProjectManager {
public:
    static constexpr const char* kRoot = "/";
    static constexpr const char* kSeparator = "|";

    // Remembers the file and loads it; with no name the workspace stays empty, saved and not untitled.
    explicit TProjectManager(std::string fileName = {});

    // The root alone, no entries, no file, saved and not untitled.
    void Clear();
    // An empty untitled workspace that is not saved.
    void New();
    bool AddGroup(const std::string& path);
    bool AddFile(const std::string& group, const std::string& entry);
    bool RemoveFile(const std::string& group, const std::string& entry);
    bool RemoveGroup(const std::string& path);
    // fileName empty: the remembered file (none: false).
    bool LoadFromFile(const std::string& fileName = {});
    bool SaveToFile(const std::string& fileName = {});

    static std::string Normalize(const std::string& path);

    const std::string& FileName() const { return FileName_; }
    bool Untitled() const { return Untitled_; }
    bool Saved() const { return Saved_; }
    std::string ProjectName;
    const std::vector<std::string>& Groups() const { return Groups_; }
    const std::vector<std::vector<std::string>>& GroupFiles() const { return GroupFiles_; }
    // The index of a group path after normalising (an empty path is the root), -1 when there is none.
    int IndexOfGroup(const std::string& path) const;
    const std::string& LastError() const { return lastError_; }

private:
    bool fail(const std::string& text);

    std::string FileName_;
    bool Untitled_ = false;
    bool Saved_ = true;
    std::vector<std::string> Groups_{kRoot};
    std::vector<std::vector<std::string>> GroupFiles_{1};
    std::string lastError_;
};

} // namespace velmor
