#pragma once
// Whole-file reads and writes for tests, in bytes exactly as they stand. A file that cannot be read reads as empty
// (tests compare contents, and a missing file then shows as a difference); a file that cannot be written is a test
// failure at the call.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::test {

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::vector<uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Text lines without their line ends, and one line added at the end.
std::vector<std::string> readLines(const std::filesystem::path& file);
void appendLine(const std::filesystem::path& file, std::string_view line);

} // namespace velmor::test
