/*
 * Keeps the favourite paths in memory and moves them to and from one INI section through IniFile,
 * readIniList and writeIniList. Load and Save both fall back to the remembered file name, and both
 * report failure through fail, which stores the message and returns false. The writable_ flag
 * links them: a failed load of the remembered file clears it and a good one sets it. Save to that
 * file and the destructor check the flag before writing.
 */
#include "TFavoriteFilesManager.h"

#include "IniFile.h"
#include "SidePageFiles.h"

namespace velmor {

TFavoriteFilesManager::TFavoriteFilesManager(std::string fileName) : FileName_(std::move(fileName)) {
    if (!FileName_.empty()) Load();
}

TFavoriteFilesManager::~TFavoriteFilesManager() {
    if (!FileName_.empty() && writable_) Save();
}

bool TFavoriteFilesManager::fail(const std::string& text) {
    lastError_ = text;
    return false;
}

bool TFavoriteFilesManager::Load(const std::string& fileName) {
    // Only a load of the remembered file changes writable_, so loading some other file leaves the
    // guard as it was.
    const std::string name = fileName.empty() ? FileName_ : fileName;
    if (name.empty()) return fail("没有指定常用文件列表文件");
    try {
        IniFile ini(name);
        std::string problem;
        if (!sidepages::readableIni(ini, problem)) {
            if (name == FileName_) writable_ = false;
            return fail(sidepages::fileProblem(name, problem));
        }
        Items_ = readIniList(ini, kFavoriteFilesSection);
        if (name == FileName_) writable_ = true;
        lastError_.clear();
        return true;
    } catch (const std::exception& e) { return fail(sidepages::fileProblem(name, e.what())); }
}

bool TFavoriteFilesManager::Save(const std::string& fileName) {
    const std::string name = fileName.empty() ? FileName_ : fileName;
    if (name.empty()) return fail("没有指定常用文件列表文件");
    if (name == FileName_ && !writable_) return fail(sidepages::fileProblem(name, "读取失败的文件不会被覆盖"));
    try {
        IniFile ini(name);
        if (!writeIniList(ini, kFavoriteFilesSection, Items_))
            return fail(sidepages::fileProblem(name, "路径中含有换行符"));
        std::string error;
        if (!ini.updateFile(&error)) return fail(sidepages::fileProblem(name, error));
        lastError_.clear();
        return true;
    } catch (const std::exception& e) { return fail(sidepages::fileProblem(name, e.what())); }
}

// Any exception from push_back, such as a failed allocation, is caught and turned into false.
bool TFavoriteFilesManager::Add(const std::string& path) {
    try {
        Items_.push_back(path);
        return true;
    } catch (...) { return false; }
}

bool TFavoriteFilesManager::Delete(int index) {
    if (index < 0 || index >= int(Items_.size())) return false;
    Items_.erase(Items_.begin() + index);
    return true;
}

} // namespace velmor
