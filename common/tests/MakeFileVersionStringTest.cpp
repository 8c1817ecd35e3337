/*
 * Checks that MakeFileVersionString reads a library's version and writes all four numbers in full
 * as "Version: a.b.c.d". Anything it cannot read gives "Unknown Release": a missing file, a
 * folder, plain text, a library without the expected tables, or a copy cut short.
 */
#include "MakeFileVersionString.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using velmor::MakeFileVersionString;

namespace {

// The folder of prebuilt fixture libraries comes from the build's VELMOR_FIXTURE_DIR macro.
const std::string fixtures = VELMOR_FIXTURE_DIR;

std::string versionOf(const std::string& path) {
    std::string text = "stale";
    MakeFileVersionString(path, text);
    return text;
}

TEST(MakeFileVersionString, WritesAllFourNumbersInFull) {
    EXPECT_EQ(versionOf(fixtures + "/ContractFixture.so"), "Version: 2.0.0.5");
    EXPECT_EQ(versionOf(fixtures + "/VersionFixture.so"), "Version: 10.0.65535.1");
}

TEST(MakeFileVersionString, AnythingWithoutAReadableNoteIsUnknownRelease) {
    EXPECT_EQ(versionOf(fixtures + "/no-such-file.so"), "Unknown Release");
    EXPECT_EQ(versionOf(fixtures), "Unknown Release"); // a folder
    EXPECT_EQ(versionOf(fixtures + "/NoTables.so"), "Unknown Release");

    const velmor::test::TestFolder folder("version");
    const auto& dir = folder.path();
    const auto text = dir / "text.so";
    velmor::test::writeFile(text, "not a library");
    EXPECT_EQ(versionOf(text), "Unknown Release");

    // Cut the library short at every interesting length: inside the ELF header, the section table, the note.
    const auto source = fixtures + "/VersionFixture.so";
    const auto full = std::filesystem::file_size(source);
    // Length 10 stops inside the ELF identification bytes. Lengths 63 and 64 fall around the end
    // of a 64-bit ELF header. Half the file and one byte short cut into later tables.
    for (uintmax_t keep : {uintmax_t(0), uintmax_t(10), uintmax_t(63), uintmax_t(64), full / 2, full - 1}) {
        const auto cut = dir / "cut.so";
        // Every round reuses cut.so, so the copy has to overwrite the previous truncated file.
        std::filesystem::copy_file(source, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, keep);
        EXPECT_EQ(versionOf(cut), "Unknown Release") << "kept " << keep << " of " << full;
    }
}

} // namespace
