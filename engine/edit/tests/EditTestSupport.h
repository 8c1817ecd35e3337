#pragma once
// Helpers of the editing tests: a folder per test (the default temporary folder inside it), documents opened in
// memory or in a data file from given bytes, the document's bytes read back, and the real undo store.

#include "File.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompts.h"
#include "TUndoRedoManager.h"
#include "TWaveEditor.h"
#include "TestClip.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace velmor::edittest {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using namespace velmor;

inline Bytes randomBytes(size_t n, std::mt19937& gen) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<unsigned char>(gen());
    return b;
}

class EditFixture : public ::testing::Test {
public:
    // The document's data; for a data file also checks that its size is the data length.
    static Bytes contents(const TWaveObject& doc);

protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        environment.set("XDG_CACHE_HOME", (dir / "cache").string());
        undo = std::make_unique<TUndoRedoManager>(prompts);
        clip = std::make_unique<TestClip>(tmp(), 4096);
    }
    void TearDown() override {
        clip.reset();
        for (auto& d : docs) {
            undo->CloseItem(d->FWaveIndex);
            d->FreeData();
        }
        docs.clear();
        undo.reset();
    }

    std::string tmp() const { return (dir / "tmp").string(); }

    // A document of these bytes, in memory or in a data file, with its own undo store.
    TWaveObject& open(const Bytes& bytes, const TWaveFormatRecord& format, bool inFile) {
        const int32_t index = int32_t(docs.size()) + 1;
        auto doc = std::make_unique<TWaveObject>(prompts);
        doc->Reset(index);
        const fs::path source = dir / ("in" + std::to_string(index) + ".raw");
        velmor::test::writeBytes(source, bytes);
        doc->FFormat = format;
        EXPECT_TRUE(doc->OpenRaw(inFile ? 0 : 1 << 20, tmp(), source.string()));
        EXPECT_EQ(doc->FInMemory, !inFile || bytes.empty());
        EXPECT_TRUE(undo->OpenItem(index, tmp()));
        docs.push_back(std::move(doc));
        return *docs.back();
    }

    TWaveEditor editor(TWaveObject& doc, bool enableUndo = true) {
        return TWaveEditor(doc, *undo, prompts, clip.get(), enableUndo);
    }

    static void select(TWaveObject& doc, int64_t start, int64_t end) { WaveObjectView(&doc).SetSelection(start, end); }

    velmor::test::TestFolder folder{"edit"};
    const fs::path dir = folder.path();
    velmor::test::ScopedEnvironment environment;
    ScriptedPrompts prompts;
    std::unique_ptr<TUndoRedoManager> undo;
    std::unique_ptr<TestClip> clip;
    std::vector<std::unique_ptr<TWaveObject>> docs;
};

inline Bytes EditFixture::contents(const TWaveObject& doc) {
    if (doc.FInMemory) {
        EXPECT_EQ(doc.FBufferSize, doc.FDataLength);
        return doc.FData ? Bytes(doc.FData, doc.FData + doc.FDataLength) : Bytes();
    }
    EXPECT_EQ(platform::FileSizeOf(doc.FDataFileName), doc.FDataLength);
    EXPECT_EQ(doc.FDataFileSize, doc.FDataLength);
    Bytes out(size_t(doc.FDataLength));
    platform::File file;
    EXPECT_TRUE(file.open(doc.FDataFileName, platform::File::Mode::Read));
    if (!out.empty()) { EXPECT_TRUE(file.readAt(0, out.data(), int64_t(out.size()))); }
    return out;
}

} // namespace velmor::edittest
