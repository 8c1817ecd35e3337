// Copying a range of one file into another, in the kernel and through a buffer: the same bytes either way, the
// kernel's refusals taken over by the buffer, and every short or failed copy reported.
#include "FileOps.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <string>

using namespace velmor::platform;
using velmor::test::readFile;
using velmor::test::writeFile;

namespace {

// Bytes that differ from their neighbours, so that a copy from a wrong offset shows.
std::string pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return s;
}

const CopyMethod kMethods[] = {CopyMethod::Kernel, CopyMethod::Buffer};

class FileCopy : public ::testing::TestWithParam<CopyMethod> {
protected:
    std::string path(const char* name) const { return dir.str(name); }
    velmor::test::TestFolder dir{"copy"};
};

TEST_P(FileCopy, CopiesRangesByteExactAndLeavesTheRestAlone) {
    const std::string source = pattern(3 * 1048576 + 77, 1); // more than one buffer, not a multiple of it
    writeFile(path("in"), source);
    struct Case {
        const char* what;
        int64_t from, to, length;
        size_t destSize; // the destination's bytes before the copy
    } cases[] = {
        {"the whole file into an empty one", 0, 0, int64_t(source.size()), 0},
        {"a middle range inside a longer file", 1000001, 4099, 1048577, 2 * 1048576},
        {"a range that grows the file", 17, 300, int64_t(source.size()) - 17, 1000},
        {"nothing", 5, 5, 0, 10},
        {"the last byte", int64_t(source.size()) - 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = pattern(c.destSize, 2);
        writeFile(path("out"), before);
        File in, out;
        ASSERT_TRUE(in.open(path("in"), File::Mode::Read));
        ASSERT_TRUE(out.open(path("out"), File::Mode::ReadWrite));
        ASSERT_TRUE(copyFileRange(in, c.from, out, c.to, c.length, GetParam()));
        out.close();

        std::string expected = before;
        if (expected.size() < size_t(c.to + c.length)) expected.resize(size_t(c.to + c.length), '\0');
        expected.replace(size_t(c.to), size_t(c.length), source, size_t(c.from), size_t(c.length));
        EXPECT_TRUE(readFile(path("out")) == expected);
        EXPECT_TRUE(readFile(path("in")) == source);
    }
}

TEST_P(FileCopy, FailsWhenTheSourceEndsEarlyOrTheArgumentsAreWrong) {
    writeFile(path("in"), pattern(5000, 3));
    writeFile(path("out"), "");
    File in, out, closed;
    ASSERT_TRUE(in.open(path("in"), File::Mode::Read));
    ASSERT_TRUE(out.open(path("out"), File::Mode::ReadWrite));
    EXPECT_FALSE(copyFileRange(in, 4000, out, 0, 1001, GetParam()));
    EXPECT_FALSE(copyFileRange(in, 6000, out, 0, 1, GetParam()));
    EXPECT_FALSE(copyFileRange(in, -1, out, 0, 1, GetParam()));
    EXPECT_FALSE(copyFileRange(in, 0, out, 0, -1, GetParam()));
    EXPECT_FALSE(copyFileRange(closed, 0, out, 0, 1, GetParam()));
    EXPECT_FALSE(copyFileRange(in, 0, closed, 0, 1, GetParam()));
}

// A full disk as RLIMIT_FSIZE: the copy fails where the limit is reached, in the kernel as with the buffer, with
// the offsets at the same place within a page and at different places.
TEST_P(FileCopy, AFullDiskFailsTheCopy) {
    writeFile(path("in"), pattern(256 * 1024, 4));
    for (const int64_t from : {0, 44}) {
        SCOPED_TRACE(from);
        writeFile(path("out"), "");
        File in, out;
        ASSERT_TRUE(in.open(path("in"), File::Mode::Read));
        ASSERT_TRUE(out.open(path("out"), File::Mode::ReadWrite));
        bool copied = true;
        {
            const velmor::test::FileSizeLimit small(64 * 1024);
            copied = copyFileRange(in, from, out, 0, 200 * 1024, GetParam());
        }
        EXPECT_FALSE(copied);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, FileCopy, ::testing::ValuesIn(kMethods), [](const auto& info) {
    return std::string(info.param == CopyMethod::Kernel ? "Kernel" : "Buffer");
});

// Where the kernel will not copy (procfs: another file system, and no splice), the bytes still arrive, through the
// buffer; between memfd's memory file system and this one they arrive either way.
TEST(FileCopyFallback, TheBufferTakesOverWhereTheKernelDeclines) {
    const velmor::test::TestFolder dir("copy");
    const std::string outPath = dir.str("out");

    const std::string cmdline = readFile("/proc/self/cmdline");
    ASSERT_FALSE(cmdline.empty());
    File proc, out;
    ASSERT_TRUE(proc.open("/proc/self/cmdline", File::Mode::Read));
    writeFile(outPath, "");
    ASSERT_TRUE(out.open(outPath, File::Mode::ReadWrite));
    ASSERT_TRUE(copyFileRange(proc, 0, out, 0, int64_t(cmdline.size())));
    ASSERT_TRUE(copyFileRange(proc, 1, out, int64_t(cmdline.size()), int64_t(cmdline.size()) - 1));
    out.close();
    EXPECT_EQ(readFile(outPath), cmdline + cmdline.substr(1));

    const std::string bytes = pattern(2 * 1048576 + 5, 5);
    File memory;
    memory.adopt(memfd_create("velmor-copy", MFD_CLOEXEC));
    ASSERT_TRUE(memory.isOpen());
    ASSERT_TRUE(memory.writeAt(0, bytes.data(), int64_t(bytes.size())));
    writeFile(outPath, "");
    ASSERT_TRUE(out.open(outPath, File::Mode::ReadWrite));
    ASSERT_TRUE(copyFileRange(memory, 3, out, 0, int64_t(bytes.size()) - 3));
    ASSERT_TRUE(copyFileRange(out, 0, memory, 1, 100)); // and the other way round
    out.close();
    EXPECT_TRUE(readFile(outPath) == bytes.substr(3));
    std::string back(101, '\0');
    ASSERT_TRUE(memory.readAt(0, back.data(), 101));
    EXPECT_TRUE(back == bytes.substr(0, 1) + bytes.substr(3, 100));
}

} // namespace
