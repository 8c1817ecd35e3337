// What the shared test support promises: folders that go whole and list in order, a full disk that fails writes without
// ending the process and is lifted again, child processes whose failures explain themselves, sox media of the asked
// format, environment changes that are undone, and plug-in folders whose environment lives as long as they do.
#include "FileSizeLimit.h"
#include "PlugInTestFolder.h"
#include "ScopedEnvironment.h"
#include "SoxMedia.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace velmor::test;

namespace {

// Reads four bytes at the offset as a little-endian unsigned 32-bit value, starting from the
// highest byte and shifting each earlier one in below it; bytes 44 AC 00 00 give 44100. at()
// throws if the string is too short.
uint32_t le32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes.at(at + size_t(i)));
    return v;
}

// The folder is made with owner-only permissions, and nested folders then lose permissions before
// the scope ends, so removal has to cope with folders it can neither list nor enter.
TEST(TestFolder, IsPrivateAndGoesWholeUnwritableFoldersIncluded) {
    fs::path kept;
    {
        TestFolder folder("selftest");
        kept = folder.path();
        EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_all);
        fs::create_directories(folder / "locked" / "inner");
        writeFile(folder / "locked" / "inner" / "f", "x");
        // The inner folder must be restricted before its parent is set to none; after that, it can
        // no longer be reached by path.
        fs::permissions(folder / "locked" / "inner", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(folder / "locked", fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TestFiles, ListsAFolderSortedAndNothingForAMissingOne) {
    TestFolder folder("selftest");
    writeFile(folder / "b", "");
    fs::create_directory(folder / "a");
    // A link whose target does not exist must still be listed as "c".
    fs::create_symlink(folder / "missing", folder / "c");
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(folderNames(folder / "a").empty());
    EXPECT_TRUE(folderNames(folder / "missing").empty());
}

TEST(FileSizeLimit, FailsWritesPastTheLimitAndIsLiftedAfterwards) {
    TestFolder folder("selftest");
    const fs::path file = folder / "f";
    const int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Record the SIGXFSZ disposition first, so the end of the test can check that the limit put it
    // back.
    struct sigaction before {};
    sigaction(SIGXFSZ, nullptr, &before);
    {
        FileSizeLimit limit(4);
        EXPECT_TRUE(limit.active());
        // Exceeding the file size limit normally raises SIGXFSZ, which ends the process by
        // default; these writes must return a short count or EFBIG instead.
        EXPECT_EQ(pwrite(fd, "abcdef", 6, 0), 4) << "cut short at the limit";
        errno = 0;
        EXPECT_EQ(pwrite(fd, "x", 1, 4), -1);
        EXPECT_EQ(errno, EFBIG);
        EXPECT_EQ(pwrite(fd, "x", 1, 0), 1) << "below the limit a file may still be overwritten";
    }
    // With the limit lifted the write past offset 4 succeeds: "abcd", overwritten to "xbcd" at 0,
    // plus "ef" gives "xbcdef".
    EXPECT_EQ(pwrite(fd, "ef", 2, 4), 2);
    close(fd);
    EXPECT_EQ(readFile(file), "xbcdef");
    struct sigaction after {};
    sigaction(SIGXFSZ, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(TestProcess, RunsWithoutAShellAndExplainsFailures) {
    // printf repeats "%s|" for each argument, so the space, "$HOME" and "*" coming out literally
    // shows that no shell expanded them.
    const ProcessResult echo = runProcess({"printf", "%s|", "a b", "$HOME", "*"});
    EXPECT_TRUE(echo.ok());
    EXPECT_EQ(echo.output.toStdString(), "a b|$HOME|*|");

    // A failing run converts to false, and its message must carry both the exit code and what the
    // child wrote to stderr.
    const auto failed = run({"sh", "-c", "echo broken >&2; exit 3"});
    EXPECT_FALSE(failed);
    EXPECT_NE(std::string(failed.message()).find("exit code 3"), std::string::npos) << failed.message();
    EXPECT_NE(std::string(failed.message()).find("broken"), std::string::npos) << failed.message();

    const auto missing = run({"velmor-no-such-program"});
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("cannot start"), std::string::npos) << missing.message();
}

TEST(SoxMedia, MakesTheAskedFormatAndTagsIt) {
    TestFolder folder("selftest");
    struct Case {
        WaveSpec spec;
    } cases[] = {{{.rate = 8000, .channels = 1, .bits = 8, .frames = 7}},
                 {{.rate = 44100, .channels = 2, .bits = 16, .frames = 1000, .signal = "square"}},
                 {{.rate = 11025, .channels = 2, .bits = 8, .frames = 5, .signal = "whitenoise"}}};
    for (const Case& c : cases) {
        const WaveSpec& s = c.spec;
        SCOPED_TRACE(std::to_string(s.rate) + "/" + std::to_string(s.channels) + "/" + std::to_string(s.bits));
        const fs::path wav = folder / "made.wav";
        makeWave(wav, s);
        const std::string bytes = readFile(wav);
        ASSERT_GE(bytes.size(), 44u);
        // Canonical 44-byte WAV header: channels at 22 (only the low byte is checked), sample rate
        // at 24, bits per sample at 34, data size at 40.
        EXPECT_EQ(le32At(bytes, 24), uint32_t(s.rate));
        EXPECT_EQ(uint8_t(bytes[22]), s.channels);
        EXPECT_EQ(uint8_t(bytes[34]), s.bits);
        // Data size is frames times bytes per frame: 44100/2/16 with 1000 frames gives 1000 × 2 ×
        // 2 = 4000, and 8000/1/8 with 7 frames gives 7.
        const size_t dataBytes = size_t(s.frames) * size_t(s.channels * s.bits / 8);
        EXPECT_EQ(le32At(bytes, 40), dataBytes);
        EXPECT_EQ(soxSamples(wav).size(), dataBytes);

        appendInfoTags(wav, {{"INAM", "odd"}});
        const std::string tagged = readFile(wav);
        // The RIFF size field must grow with the appended chunk and always equal the file length
        // minus 8.
        EXPECT_EQ(le32At(tagged, 4), tagged.size() - 8);
        EXPECT_EQ(tagged.size() % 2, 0u) << "chunks stay on even offsets";
        // The needle is "INAM", a little-endian size of 4, then "odd" with its terminating NUL,
        // which the size counts.
        EXPECT_NE(tagged.find(std::string("INAMxxxxodd\0", 12).replace(4, 4, std::string("\4\0\0\0", 4))),
                  std::string::npos);
        EXPECT_EQ(soxSamples(wav).size(), dataBytes) << "sox still reads the tagged file";
        appendInfoTags(wav, {});
        EXPECT_EQ(readFile(wav), tagged) << "no tags, no chunk";
        // Every case writes the same path, so the file is removed before the next case.
        fs::remove(wav);
    }
}

// A variable set twice must go back to its first-seen value ("before", not "one"), and one that
// was absent must be absent again even after an unset inside the scope.
TEST(ScopedEnvironment, PutsBackValuesAndAbsences) {
    setenv("VELMOR_SELFTEST_A", "before", 1);
    unsetenv("VELMOR_SELFTEST_B");
    {
        ScopedEnvironment environment;
        environment.set("VELMOR_SELFTEST_A", "one");
        environment.set("VELMOR_SELFTEST_A", "two");
        environment.set("VELMOR_SELFTEST_B", "new");
        environment.unset("VELMOR_SELFTEST_B");
        EXPECT_STREQ(std::getenv("VELMOR_SELFTEST_A"), "two");
        EXPECT_EQ(std::getenv("VELMOR_SELFTEST_B"), nullptr);
    }
    EXPECT_STREQ(std::getenv("VELMOR_SELFTEST_A"), "before");
    EXPECT_EQ(std::getenv("VELMOR_SELFTEST_B"), nullptr);
    // A was set outside the scope, so the test clears it itself.
    unsetenv("VELMOR_SELFTEST_A");
}

TEST(PlugInTestFolder, CopiesLibrariesAndKeepsItsVariablesWhileItLives) {
    fs::path root;
    setenv("VELMOR_SELFTEST_ANSWER", "before", 1);
    {
        // Construction points the named variable at the folder's log file; it is removed when the
        // folder goes.
        PlugInTestFolder folder("selftest", "VELMOR_SELFTEST_LOG");
        root = folder.root();
        EXPECT_EQ(std::getenv("VELMOR_SELFTEST_LOG"), folder.log().string());
        folder.addLibrary(fs::path(VELMOR_UI_FIXTURE_DIR) / "CodecA.so", "a.so");
        // The library is copied under the new name, and the file and the plug-in folder are both
        // mode 0755.
        EXPECT_EQ(fs::status(folder.plugIn() / "a.so").permissions(), fs::perms(0755));
        EXPECT_EQ(fs::status(folder.plugIn()).permissions(), fs::perms(0755));
        folder.note("one");
        folder.note("two");
        // Notes come back in the order they were written, and clearLog empties the transcript.
        EXPECT_EQ(folder.transcript(), std::vector<std::string>({"one", "two"}));
        folder.clearLog();
        EXPECT_TRUE(folder.transcript().empty());
        folder.setVariable("VELMOR_SELFTEST_ANSWER", "1");
        folder.setVariable("VELMOR_SELFTEST_FAIL", "a.so");
        EXPECT_STREQ(std::getenv("VELMOR_SELFTEST_ANSWER"), "1");
        EXPECT_STREQ(std::getenv("VELMOR_SELFTEST_FAIL"), "a.so");
    }
    EXPECT_EQ(std::getenv("VELMOR_SELFTEST_LOG"), nullptr);
    // A variable set through the folder gets its earlier value back, and one that did not exist is
    // unset again.
    EXPECT_STREQ(std::getenv("VELMOR_SELFTEST_ANSWER"), "before");
    EXPECT_EQ(std::getenv("VELMOR_SELFTEST_FAIL"), nullptr);
    EXPECT_FALSE(fs::exists(root));
    unsetenv("VELMOR_SELFTEST_ANSWER");
}

} // namespace
