/*
 * Exercises the pl-prefixed module layer with fixture libraries. It covers absolute-path loading,
 * ordinal binding, address-to-module lookup and string-table loading under the buffer rules. It
 * also covers bitmap lookup and the last-error codes set on each failure. ModuleGuard releases
 * every loaded module at scope exit. The plSetLastError(0) calls before checks make sure a code
 * read afterwards was set by the call under test.
 */
#include "PlModule.h"
#include "ContractLayout.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>

using namespace platform;

namespace {

// Fixture names are joined onto this folder, which must be absolute since plLoadLibrary refuses
// bare names.
const std::string fixtures = VELMOR_FIXTURE_DIR;

// Releases the module when the guard is destroyed, so an early ASSERT return does not leak it;
// null is skipped.
struct ModuleGuard {
    PlModule* module;
    ~ModuleGuard() {
        if (module) plFreeLibrary(module);
    }
};

TEST(PlModule, LoadsByAbsolutePathAndBindsByOrdinal) {
    ModuleGuard m{plLoadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    EXPECT_EQ(plModulePath(m.module), fixtures + "/ContractFixture.so");

    TPluginEntryProc first = plGetProcByOrdinal(m.module, 1);
    ASSERT_NE(first, nullptr);
    int32_t result = -1;
    // The first entry gets pmInitialize with a null, zero-length argument and is expected to
    // replace the -1 with 0.
    first(pmInitialize, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(plGetProcByOrdinal(m.module, 3), nullptr);

    // Zero, negative, the gap and past-the-end ordinals each yield null and leave the
    // proc-not-found code.
    for (int32_t ordinal : {0, -1, 2, 4, 1000}) { // 2 is a gap in the table
        plSetLastError(0);
        EXPECT_EQ(plGetProcByOrdinal(m.module, ordinal), nullptr) << ordinal;
        EXPECT_EQ(plGetLastError(), kErrorProcNotFound) << ordinal;
    }
}

TEST(PlModule, NamesTheModuleThatHoldsAnAddress) {
    ModuleGuard m{plLoadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    // Addresses inside the fixture, a function or its resource table, map to the fixture's path.
    // One inside this program maps to the executable, checked by file name against /proc/self/exe.
    // Null and heap addresses map to no module and give an empty string.
    EXPECT_EQ(plModulePathOf(reinterpret_cast<const void*>(plGetProcByOrdinal(m.module, 1))),
              fixtures + "/ContractFixture.so");
    EXPECT_EQ(plModulePathOf(plResourceTable(m.module)), fixtures + "/ContractFixture.so");
    EXPECT_EQ(std::filesystem::path(plModulePathOf(reinterpret_cast<const void*>(&plModulePathOf))).filename(),
              std::filesystem::read_symlink("/proc/self/exe").filename())
        << "the program itself";
    EXPECT_EQ(plModulePathOf(nullptr), "");
    const auto heap = std::make_unique<int>(1);
    EXPECT_EQ(plModulePathOf(heap.get()), "") << "no module holds the heap";
}

TEST(PlModule, LoadsStringTableTextsWithTheBufferRules) {
    ModuleGuard m{plLoadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    char buffer[kStringBufferSize];

    plSetLastError(0);
    // Returned counts are bytes excluding the NUL: 15 for the signature, 1 for "3", 12 for the
    // Chinese text.
    EXPECT_EQ(plLoadString(m.module, kSignatureId, buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "PlugInForVelmor");
    EXPECT_EQ(plLoadString(m.module, kEntryCountId, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "3");
    EXPECT_EQ(plLoadString(m.module, kFixtureChineseTextId, buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, kFixtureChineseText);
    EXPECT_EQ(plGetLastError(), 0u);

    // Longer than the buffer: cut to its size less the NUL.
    EXPECT_EQ(plLoadString(m.module, kFixtureLongTextId, buffer, sizeof buffer), kStringBufferSize - 1);
    EXPECT_EQ(std::string(buffer), std::string(kFixtureLongText, kStringBufferSize - 1));

    // A Chinese text in a buffer too small for it is cut before a whole character, never inside one.
    char small[8];
    // An 8-byte buffer leaves 7 bytes for text. "中文" uses 6, and the following character cannot
    // fit whole in one byte, so the cut falls at 6.
    EXPECT_EQ(plLoadString(m.module, kFixtureChineseTextId, small, sizeof small), 6);
    EXPECT_STREQ(small, "中文");

    // An empty text gives 0 with the error still 0, while the unknown id 12345 gives 0 with
    // name-not-found and an emptied buffer.
    EXPECT_EQ(plLoadString(m.module, kFixtureEmptyTextId, buffer, sizeof buffer), 0);
    EXPECT_EQ(plGetLastError(), 0u);
    EXPECT_EQ(plLoadString(m.module, 12345, buffer, sizeof buffer), 0);
    EXPECT_EQ(plGetLastError(), kErrorResourceNameNotFound);
    EXPECT_STREQ(buffer, "");
}

TEST(PlModule, FindsGlyphBitmapsWithoutRegardToCase) {
    ModuleGuard m{plLoadLibrary(fixtures + "/ContractFixture.so")};
    ASSERT_NE(m.module, nullptr);
    const VlmBitmapResource* bitmap = plFindBitmap(plResourceTable(m.module), "TestGlyph");
    ASSERT_NE(bitmap, nullptr);
    QImage image;
    // The bitmap's bytes are an encoded image QImage can read; the 4x2 size and two pixel colours
    // identify the expected resource.
    ASSERT_TRUE(image.loadFromData(bitmap->Bytes, static_cast<int>(bitmap->Size)));
    EXPECT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(3, 1), QColor(50, 50, 50));

    EXPECT_EQ(plFindBitmap(plResourceTable(m.module), "Missing"), nullptr);
    EXPECT_EQ(plGetLastError(), kErrorResourceNameNotFound);
}

TEST(PlModule, BadLibrariesGiveAnErrorCodeNotACrash) {
    const velmor::test::TestFolder folder("module");
    const auto& dir = folder.path();
    std::filesystem::create_directories(dir / "folder.so");
    // The text and empty files fail as bad format and the missing file as not found. A bare name
    // and the empty string fail as bad path names, so no library search path is involved.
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
        plSetLastError(0);
        EXPECT_EQ(plLoadLibrary(c.path), nullptr) << c.path;
        EXPECT_EQ(plGetLastError(), c.code) << c.path;
    }
    plSetLastError(0);
    // Loading a folder named like a library must fail with some nonzero code; the exact code is
    // not pinned.
    EXPECT_EQ(plLoadLibrary((dir / "folder.so").string()), nullptr);
    EXPECT_NE(plGetLastError(), 0u);
}

TEST(PlModule, ALibraryWithoutTheTablesLoadsButOffersNothing) {
    ModuleGuard m{plLoadLibrary(fixtures + "/NoTables.so")};
    ASSERT_NE(m.module, nullptr);
    // The "x" seed shows that a failed plLoadString still clears the buffer.
    char buffer[kStringBufferSize] = "x";
    EXPECT_EQ(plLoadString(m.module, kSignatureId, buffer, sizeof buffer), 0);
    // Missing tables give resource-type-not-found for strings, while ordinal lookup still gives
    // proc-not-found.
    EXPECT_EQ(plGetLastError(), kErrorResourceTypeNotFound);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(plGetProcByOrdinal(m.module, 1), nullptr);
    EXPECT_EQ(plGetLastError(), kErrorProcNotFound);
    EXPECT_EQ(plFindBitmap(plResourceTable(m.module), "TestGlyph"), nullptr);
}

TEST(PlModule, FreeingReleasesTheLibrary) {
    const std::string path = fixtures + "/VersionFixture.so";
    PlModule* module = plLoadLibrary(path);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(plFreeLibrary(module));
    // RTLD_NOLOAD returns a handle only for an already-loaded library, so null shows plFreeLibrary
    // unloaded the fixture. Freeing null reports false.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_FALSE(plFreeLibrary(nullptr));
}

} // namespace
