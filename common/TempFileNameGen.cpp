/*
 * Reserves temporary files under fresh random names and moves the regular files of one folder into
 * another. MakeTempFileName checks its parts, settles the folder (the default one, one it creates,
 * or the current folder), then draws names and leaves the decision to
 * platform::createFileExclusive: Created ends the call, Exists draws again, Failed gives up.
 * MoveFolderFiles lists the regular files first and then hands each to platform::moveRegularFile,
 * going on after a failure. The only shared state is the letter generator, one per thread, seeded
 * from random_device at first use unless SeedTempFileNameGenerator has set it.
 */
#include "TempFileNameGen.h"

#include "FileOps.h"
#include "Folders.h"

#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace velmor {

namespace {

constexpr int32_t kMaxLetters = 200;
// The draw loop stops after this many Exists answers and MakeTempFileName returns false.
constexpr int kMaxDraws = 10000; // 26^5 names: hitting this means the folder is full or something is wrong

std::mt19937_64& generator() {
    // The lambda runs once per thread, at the first call; two 32-bit draws of random_device are
    // joined into one 64-bit seed.
    thread_local std::mt19937_64 g{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }()};
    return g;
}

// Refuses ".." and anything holding "/" or NUL; "." and the empty string pass.
bool safePart(const std::string& part) {
    return part != ".." && part.find('/') == std::string::npos && part.find('\0') == std::string::npos;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

std::string DefaultTempFolder() { return platform::defaultTempFolder(); }

void SeedTempFileNameGenerator(uint64_t seed) { generator().seed(seed); }

bool MakeTempFileName(const std::string& folder, const std::string& prefix, const std::string& extension,
                      int32_t letterCount, std::string& fileName) {
    fileName.clear();
    // fileName is cleared first so that every false return leaves it empty.
    if (!safePart(prefix) || !safePart(extension) || letterCount < 0 || letterCount > kMaxLetters) return false;
    if (folder.find('\0') != std::string::npos) return false;

    std::string dir = folder;
    if (dir.empty()) {
        dir = DefaultTempFolder();
        if (dir.empty()) return false;
    } else if (!isFolder(dir)) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!isFolder(dir)) {
            // A folder that could not be made falls back to the current folder; a failing
            // current_path sets ec and ends the call.
            dir = std::filesystem::current_path(ec).string();
            if (ec || dir.empty()) return false;
        }
    }
    // dir is non-empty in every branch that reaches here, so back() is defined.
    if (dir.back() != '/') dir += '/';

    std::uniform_int_distribution<int> letter(0, 25);
    std::string name;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        name = dir + prefix;
        // Each letter is uniform over "A".."Z"; with letterCount 0 every draw gives the same name,
        // so the second such call sees Exists on each draw until kMaxDraws.
        for (int32_t i = 0; i < letterCount; ++i) name += static_cast<char>('A' + letter(generator()));
        name += '.';
        name += extension;
        switch (platform::createFileExclusive(name, 0600)) {
        case platform::CreateResult::Created:
            fileName = name;
            return true;
        case platform::CreateResult::Exists:
            continue;
        case platform::CreateResult::Failed:
            return false;
        }
    }
    return false;
}

bool MoveFolderFiles(const std::string& sourceDir, const std::string& destDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(sourceDir, ec);
    if (ec) {
        std::error_code missing;
        // A folder that cannot be opened is a success only when it does not exist; exists failing
        // (missing set) is a failure.
        return !fs::exists(sourceDir, missing) && !missing; // no folder: nothing to move; unreadable: failure
    }

    // Collect first: the folder changes while files leave it.
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        // symlink_status does not follow links, so a link to a regular file is not collected.
        const auto status = it->symlink_status(ec);
        if (ec) return false;
        if (fs::is_regular_file(status)) names.push_back(it->path().filename().string());
    }
    if (ec) return false;

    // One failed move turns all false, but the loop still moves the remaining names.
    bool all = true;
    for (const std::string& name : names)
        if (!platform::moveRegularFile(sourceDir, destDir, name)) all = false;
    return all;
}

} // namespace velmor
