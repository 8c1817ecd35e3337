/*
 * Whole-file helpers on standard streams: reads give empty results on error, and writes report
 * errors through ADD_FAILURE so the test goes on.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velmor::test {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing first flushes the data, so a write that fails only at that point still sets the
    // stream's error state.
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << file;
}

void putFile(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    // A folder that cannot be made is left to writeFile, whose open then fails and is reported
    // there.
    fs::create_directories(file.parent_path(), ec);
    writeFile(file, bytes);
}

std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void appendLine(const fs::path& file, std::string_view line) {
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
    out.close();
    if (!out) ADD_FAILURE() << "cannot append to " << file;
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory iteration has no set order, so sorting makes the results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace velmor::test
