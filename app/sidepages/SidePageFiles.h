#pragma once
// What the side pages' managers share about their INI files: whether a file that was opened may be taken as read,
// and one form for the error texts, which always name the file.

#include <string>

namespace velmor {
class IniFile;
}

namespace velmor::sidepages {

// True when the file was read as INI text or does not exist yet. False, with problem set, when it exists but could
// not be read, or when it holds text that is no INI text at all (lines, but not one section).
bool readableIni(const IniFile& ini, std::string& problem);
// "文件 <name> 无法使用：<problem>"
std::string fileProblem(const std::string& fileName, const std::string& problem);

} // namespace velmor::sidepages
