/*
 * Holds a workspace as two parallel vectors, one of group paths and one of each group's entries,
 * kept the same length with index 0 as the root. Every group path that comes in goes through
 * Normalize, and IndexOfGroup looks paths up after the same normalising, so lookups and duplicate
 * checks compare normalised text. Each editing call clears Saved_ when it changes something, and
 * LoadFromFile and SaveToFile set it again and remember the file. Both file calls go through
 * IniFile and the SidePageFiles helpers, catch exceptions and report through fail.
 */
#include "TProjectManager.h"

#include "IniFile.h"
#include "SidePageFiles.h"

#include <algorithm>
#include <unordered_set>

namespace velmor {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kGroup = "Group";
constexpr const char* kProjectName = "ProjectName";

std::string fileSection(size_t group) { return "File" + std::to_string(group); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

TProjectManager::TProjectManager(std::string fileName) : FileName_(std::move(fileName)) {
    if (!FileName_.empty()) LoadFromFile();
}

bool TProjectManager::fail(const std::string& text) {
    lastError_ = text;
    return false;
}

std::string TProjectManager::Normalize(const std::string& path) {
    std::string p = path;
    for (;;) {
        // Repeats until a pass changes nothing, because removing one kind of character can expose
        // the other. " | A | " loses its blanks to become "| A |", then its separators to become "
        // A ", and only the next pass gives "A". The root "/" is not a separator and stays as it
        // is.
        const std::string before = p;
        while (!p.empty() && isBlank(p.front())) p.erase(p.begin());
        while (!p.empty() && isBlank(p.back())) p.pop_back();
        while (!p.empty() && p.front() == kSeparator[0]) p.erase(p.begin());
        while (!p.empty() && p.back() == kSeparator[0]) p.pop_back();
        if (p == before) return p;
    }
}

int TProjectManager::IndexOfGroup(const std::string& path) const {
    std::string p = Normalize(path);
    // An empty result means the root, so IndexOfGroup("") and IndexOfGroup("|") both give 0.
    if (p.empty()) p = kRoot;
    const auto it = std::find(Groups_.begin(), Groups_.end(), p);
    return it == Groups_.end() ? -1 : int(it - Groups_.begin());
}

void TProjectManager::Clear() {
    Groups_.assign(1, kRoot);
    GroupFiles_.assign(1, {});
    FileName_.clear();
    Untitled_ = false;
    Saved_ = true;
}

void TProjectManager::New() {
    Clear();
    ProjectName.clear();
    Saved_ = false;
    Untitled_ = true;
}

bool TProjectManager::AddGroup(const std::string& path) {
    const std::string p = Normalize(path);
    if (p.empty() || IndexOfGroup(p) >= 0) return false;
    Groups_.push_back(p);
    GroupFiles_.emplace_back();
    Saved_ = false;
    return true;
}

bool TProjectManager::AddFile(const std::string& group, const std::string& entry) {
    const int g = IndexOfGroup(group);
    if (g < 0 || entry.empty()) return false;
    auto& files = GroupFiles_[g];
    // Entries are unique within a group by exact text, but the same entry may also sit in other
    // groups.
    if (std::find(files.begin(), files.end(), entry) != files.end()) return false;
    files.push_back(entry);
    Saved_ = false;
    return true;
}

bool TProjectManager::RemoveFile(const std::string& group, const std::string& entry) {
    const int g = IndexOfGroup(group);
    if (g < 0) return false;
    auto& files = GroupFiles_[g];
    const auto it = std::find(files.begin(), files.end(), entry);
    if (it == files.end()) return false;
    files.erase(it);
    Saved_ = false;
    return true;
}

bool TProjectManager::RemoveGroup(const std::string& path) {
    const std::string p = Normalize(path);
    if (p.empty()) return false;
    const std::string below = p + kSeparator;
    bool removed = false;
    // Counting down means an erase does not move the indexes still to be visited, and stopping at
    // 1 keeps the root. "/|A" also takes "/|A|B" through the prefix "/|A|". The root path matches
    // every group here, so RemoveGroup("/") empties the tree down to the root.
    for (size_t i = Groups_.size() - 1; i >= 1; --i) {
        if (Groups_[i] == p || Groups_[i].starts_with(below) || p == kRoot) {
            Groups_.erase(Groups_.begin() + long(i));
            GroupFiles_.erase(GroupFiles_.begin() + long(i));
            removed = true;
        }
    }
    if (removed) Saved_ = false;
    return true;
}

bool TProjectManager::LoadFromFile(const std::string& fileName) {
    const std::string name = fileName.empty() ? FileName_ : fileName;
    if (name.empty()) return fail("没有指定工作区文件");
    try {
        IniFile ini(name);
        std::string problem;
        // Unlike the favorites file, a missing workspace file is an error here. It is checked
        // before readableIni because readableIni would accept it.
        if (ini.loadState() == IniFile::LoadState::Missing) return fail(sidepages::fileProblem(name, "文件不存在"));
        if (!sidepages::readableIni(ini, problem)) return fail(sidepages::fileProblem(name, problem));
        if (!ini.sectionExists(kGeneral) && !ini.sectionExists(kGroup))
            return fail(sidepages::fileProblem(name, "不是 Velmor 工作区文件"));
        // Groups and entries are built in locals and moved in only at the end, so any failure or
        // exception above leaves the current workspace untouched. Paths that repeat after
        // normalising are dropped, and so is the stored "/", because the root is already known.
        std::vector<std::string> groups{kRoot};
        std::unordered_set<std::string> known{kRoot};
        for (const std::string& value : readIniList(ini, kGroup)) {
            std::string p = Normalize(value);
            if (p.empty() || !known.insert(p).second) continue;
            groups.push_back(std::move(p));
        }
        std::vector<std::vector<std::string>> files(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) files[i] = readIniList(ini, fileSection(i));
        // A file without this key keeps the current ProjectName.
        ProjectName = ini.readString(kGeneral, kProjectName, ProjectName);
        Groups_ = std::move(groups);
        GroupFiles_ = std::move(files);
        FileName_ = name;
        Saved_ = true;
        Untitled_ = false;
        lastError_.clear();
        return true;
    } catch (const std::exception& e) { return fail(sidepages::fileProblem(name, e.what())); }
}

bool TProjectManager::SaveToFile(const std::string& fileName) {
    const std::string name = fileName.empty() ? FileName_ : fileName;
    if (name.empty()) return fail("没有指定工作区文件");
    try {
        IniFile ini(name);
        std::string problem;
        // readableIni accepts a missing file, so a save to a new name creates it. A file that
        // exists but is unreadable or holds no INI text is refused rather than overwritten.
        if (!sidepages::readableIni(ini, problem)) return fail(sidepages::fileProblem(name, problem));
        bool stored = ini.writeString(kGeneral, kProjectName, ProjectName) && writeIniList(ini, kGroup, Groups_);
        for (size_t i = 0; stored && i < Groups_.size(); ++i)
            stored = writeIniList(ini, fileSection(i), GroupFiles_[i]);
        if (!stored) return fail(sidepages::fileProblem(name, "名称或路径中含有换行符"));
        std::string error;
        if (!ini.updateFile(&error)) return fail(sidepages::fileProblem(name, error));
        FileName_ = name;
        Saved_ = true;
        Untitled_ = false;
        lastError_.clear();
        return true;
    } catch (const std::exception& e) { return fail(sidepages::fileProblem(name, e.what())); }
}

} // namespace velmor
