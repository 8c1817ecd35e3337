/*
 * Tests the plugin-module layer against fixture libraries. It covers loading only by absolute
 * path, binding entry points by ordinal, and mapping an address back to the module that holds it.
 * It also covers copying string-table texts into caller buffers, finding bitmap resources, and
 * reporting failures as a last-error code. ModuleGuard frees a loaded module when a test leaves.
 * Most checks call setLastError(0) first, so the code read afterwards can only come from the call
 * under test.
 */
#include "Module.h"
#include "ContractLayout.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>

using namespace velmor::platform;

namespace {

// Fixture paths are built under this folder, which has to be absolute because loadLibrary refuses
// bare names.
const std::string fixtures = VELMOR_FIXTURE_DIR;

// Frees the module in its destructor, so an ASSERT that leaves early still releases it; a null
// module is skipped.
struct ModuleGuard {
    Module* module;
    ~ModuleGuard() {
        if (module) freeLibrary(module);
    }
};

TEST(Module, LoadsByAbsolutePathAndBindsByOrdinal) {
    ModuleGuard m{loadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    EXPECT_EQ(modulePath(m.module), fixtures + "/ContractFixture.so");

    TPluginEntryProc first = getProcByOrdinal(m.module, 1);
    ASSERT_NE(first, nullptr);
    int32_t result = -1;
    // The entry is called with pmInitialize and a null, zero-length argument, and must overwrite
    // the -1 with 0.
    first(pmInitialize, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(getProcByOrdinal(m.module, 3), nullptr);

    // A zero, negative, missing or past-the-end ordinal must each give null and set the
    // proc-not-found code.
    for (int32_t ordinal : {0, -1, 2, 4, 1000}) { // 2 is a gap in the table
        setLastError(0);
        EXPECT_EQ(getProcByOrdinal(m.module, ordinal), nullptr) << ordinal;
        EXPECT_EQ(getLastError(), kErrorProcNotFound) << ordinal;
    }
}

TEST(Module, NamesTheModuleThatHoldsAnAddress) {
    ModuleGuard m{loadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    // A bound function and the resource table both lie inside the fixture, so both map to its
    // path. An address in this program maps to the executable, compared by file name with
    // /proc/self/exe. Null and a heap address belong to no module and give an empty string.
    EXPECT_EQ(modulePathOf(reinterpret_cast<const void*>(getProcByOrdinal(m.module, 1))),
              fixtures + "/ContractFixture.so");
    EXPECT_EQ(modulePathOf(resourceTable(m.module)), fixtures + "/ContractFixture.so");
    EXPECT_EQ(std::filesystem::path(modulePathOf(reinterpret_cast<const void*>(&modulePathOf))).filename(),
              std::filesystem::read_symlink("/proc/self/exe").filename())
        << "the program itself";
    EXPECT_EQ(modulePathOf(nullptr), "");
    const auto heap = std::make_unique<int>(1);
    EXPECT_EQ(modulePathOf(heap.get()), "") << "no module holds the heap";
}

TEST(Module, LoadsStringTableTextsWithTheBufferRules) {
    ModuleGuard m{loadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    char buffer[kStringBufferSize];

    setLastError(0);
    // Counts are bytes without the terminating NUL: 15 for the signature, 1 for "3", 12 for the
    // Chinese text.
    EXPECT_EQ(loadString(m.module, kSignatureId, buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "PlugInForVelmor");
    EXPECT_EQ(loadString(m.module, kEntryCountId, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "3");
    EXPECT_EQ(loadString(m.module, kFixtureChineseTextId, buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, kFixtureChineseText);
    EXPECT_EQ(getLastError(), 0u);

    // Longer than the buffer: cut to its size less the NUL.
    EXPECT_EQ(loadString(m.module, kFixtureLongTextId, buffer, sizeof buffer), kStringBufferSize - 1);
    EXPECT_EQ(std::string(buffer), std::string(kFixtureLongText, kStringBufferSize - 1));

    // A Chinese text in a buffer too small for it is cut before a whole character, never inside one.
    char small[8];
    // Seven bytes fit before the NUL. "中文" takes 6, and the next character does not fit whole in
    // the last byte, so 6 are written.
    EXPECT_EQ(loadString(m.module, kFixtureChineseTextId, small, sizeof small), 6);
    EXPECT_STREQ(small, "中文");

    // The empty text and the unknown id 12345 both return 0. Only the error code tells them apart,
    // and the failed lookup also leaves the buffer empty.
    EXPECT_EQ(loadString(m.module, kFixtureEmptyTextId, buffer, sizeof buffer), 0);
    EXPECT_EQ(getLastError(), 0u);
    EXPECT_EQ(loadString(m.module, 12345, buffer, sizeof buffer), 0);
    EXPECT_EQ(getLastError(), kErrorResourceNameNotFound);
    EXPECT_STREQ(buffer, "");
}

TEST(Module, FindsGlyphBitmapsWithoutRegardToCase) {
    ModuleGuard m{loadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    const VlmBitmapResource* bitmap = findBitmap(resourceTable(m.module), "TestGlyph");
    ASSERT_NE(bitmap, nullptr);
    QImage image;
    // The resource bytes are an encoded image that QImage decodes; its 4x2 size and two pixel
    // colours show the right bitmap was found.
    ASSERT_TRUE(image.loadFromData(bitmap->Bytes, static_cast<int>(bitmap->Size)));
    EXPECT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(3, 1), QColor(50, 50, 50));

    EXPECT_EQ(findBitmap(resourceTable(m.module), "Missing"), nullptr);
    EXPECT_EQ(getLastError(), kErrorResourceNameNotFound);
}

TEST(Module, BadLibrariesGiveAnErrorCodeNotACrash) {
    const velmor::test::TestFolder folder("module");
    const auto& dir = folder.path();
    std::filesystem::create_directories(dir / "folder.so");
    // A text file and an empty file fail as bad format and a missing file as not found. A bare
    // name and an empty string are refused as bad path names before any load is tried.
    velmor::test::writeFile(dir / "text.so", "this is not an ELF library\n");
    velmor::test::writeFile(dir / "empty.so", "");

    struct Case {
        std::string path;
        uint32_t code;
    } cases[] = {
        {(dir / "text.so").string(), kErrorBadExeFormat},
        {(dir / "empty.so").string(), kErrorBadExeFormat},
        {(dir / "missing.so").string(), kErrorModNotFound},
        {"ContractFixture.so", kErrorBadPathName}, // never through a search path
        {"", kErrorBadPathName},
    };
    for (const auto& c : cases) {
        setLastError(0);
        EXPECT_EQ(loadLibrary(c.path), nullptr) << c.path;
        EXPECT_EQ(getLastError(), c.code) << c.path;
    }
    setLastError(0);
    // A folder named like a library fails too; only a nonzero code is required, not a particular
    // one.
    EXPECT_EQ(loadLibrary((dir / "folder.so").string()), nullptr);
    EXPECT_NE(getLastError(), 0u);
}

TEST(Module, ALibraryWithoutTheTablesLoadsButOffersNothing) {
    ModuleGuard m{loadLibrary(fixtures + "/NoTables.so")};
    ASSERT_NE(m.module, nullptr);
    // Seeding the buffer with "x" shows that a failed loadString still empties it.
    char buffer[kStringBufferSize] = "x";
    EXPECT_EQ(loadString(m.module, kSignatureId, buffer, sizeof buffer), 0);
    // Without the tables the string lookup fails with resource-type-not-found, not name-not-found.
    EXPECT_EQ(getLastError(), kErrorResourceTypeNotFound);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(getProcByOrdinal(m.module, 1), nullptr);
    EXPECT_EQ(getLastError(), kErrorProcNotFound);
    EXPECT_EQ(findBitmap(resourceTable(m.module), "TestGlyph"), nullptr);
}

TEST(Module, FreeingReleasesTheLibrary) {
    const std::string path = fixtures + "/VersionFixture.so";
    Module* module = loadLibrary(path);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(freeLibrary(module));
    // RTLD_NOLOAD only finds a library that is already loaded, so null here shows freeLibrary
    // unloaded it. Freeing null reports false.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_FALSE(freeLibrary(nullptr));
}

} // namespace
