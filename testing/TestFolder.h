#pragma once
// A private folder for one test: made fresh under the system's temporary folder (mode 0700, a name that tells
// whose it is), removed with everything in it when the object goes, folders a test made unwritable included. A
// benchmark's folder lies under $VELMOR_BENCH_DIR when that is set, so that its files go to a disk of the user's
// choice.
// A folder that cannot be made throws std::runtime_error: no test can run without it.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmor::test {

class TestFolder {
public:
    explicit TestFolder(std::string_view tag = "test");
    TestFolder(std::string_view tag, const std::filesystem::path& base);
    static TestFolder forBenchmark(std::string_view tag);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // The path of name inside, as the product's string arguments take it.
    std::string str(const std::filesystem::path& name = {}) const {
        return (name.empty() ? path_ : path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

} // namespace velmor::test
