/*
 * Makes a unique temporary folder with mkdtemp and removes its whole tree on destruction. Before
 * removal it grants the owner all rights everywhere, so unwritable subfolders do not stop it.
 */
#include "TestFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace velmor::test {

namespace fs = std::filesystem;

namespace {

// Gives the owner every right on each folder below, so that removal can enter and empty it.
void makeRemovable(const fs::path& folder) {
    std::error_code ec;
    // Rights are added before descending, because a folder without read or execute rights cannot
    // be listed.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) makeRemovable(it->path());
}

} // namespace

TestFolder::TestFolder(std::string_view tag) : TestFolder(tag, fs::temp_directory_path()) {}

TestFolder::TestFolder(std::string_view tag, const fs::path& base) {
    std::string pattern = (base / ("velmor-" + std::string(tag) + "-XXXXXX")).string();
    // mkdtemp replaces the six Xs in place, so pattern then holds the new folder's path.
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TestFolder TestFolder::forBenchmark(std::string_view tag) {
    const char* base = std::getenv("VELMOR_BENCH_DIR");
    // An empty variable counts as unset.
    return base && *base ? TestFolder(tag, base) : TestFolder(tag);
}

TestFolder::~TestFolder() {
    makeRemovable(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace velmor::test
