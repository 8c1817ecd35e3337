#include "SidePageFiles.h"

#include "IniFile.h"

namespace velmor::sidepages {

bool readableIni(const IniFile& ini, std::string& problem) {
    switch (ini.loadState()) {
    case IniFile::LoadState::Missing:
        return true;
    case IniFile::LoadState::Unreadable:
        problem = "无法读取（没有权限、不是普通文件或文件过大）";
        return false;
    case IniFile::LoadState::Loaded:
        break;
    }
    // Lines before the first section are all IniFile keeps of a file without sections.
    if (ini.readSections().empty() && !ini.toText().empty()) {
        problem = "不是 INI 格式的文本";
        return false;
    }
    return true;
}

std::string fileProblem(const std::string& fileName, const std::string& problem) {
    return "文件 " + fileName + " 无法使用：" + problem;
}

} // namespace velmor::sidepages
