#pragma once
// Whole-file reads and writes for tests, in bytes exactly as they stand. A file that cannot be read reads as empty
// (tests compare contents, and a missing file then shows as a difference); a file that cannot be written is a test
// failure at the call.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::test {

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, std::string_view bytes);
// writeFile, making the folders the file lies in first.
void putFile(const std::filesystem::path& file, std::string_view bytes);

// The same as vectors of a byte type (uint8_t, char).
template <typename Byte = uint8_t> std::vector<Byte> readBytes(const std::filesystem::path& file) {
    static_assert(sizeof(Byte) == 1);
    const std::string bytes = readFile(file);
    const auto* p = reinterpret_cast<const Byte*>(bytes.data());
    return std::vector<Byte>(p, p + bytes.size());
}
template <typename Byte> void writeBytes(const std::filesystem::path& file, const std::vector<Byte>& bytes) {
    static_assert(sizeof(Byte) == 1);
    writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Text lines without their line ends, and one line added at the end.
std::vector<std::string> readLines(const std::filesystem::path& file);
void appendLine(const std::filesystem::path& file, std::string_view line);

// The names of what a folder holds (files, folders, links alike), sorted; none for a folder that cannot be read.
std::vector<std::string> folderNames(const std::filesystem::path& folder);

} // namespace velmor::test
