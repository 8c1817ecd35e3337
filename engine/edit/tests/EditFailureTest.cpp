// Edits that fail on the way: a clip or a document data file whose file is gone, a clip that cannot be filled, a disk
// that is full for the document or for the undo store. Each leaves the document as it was and a history that still
// replays exactly.
// Full disks are made with the file size limit, which refuses writes and growth beyond it.

#include "EditTestSupport.h"
#include "FileSizeLimit.h"
#include "TInternalClipboard.h"
#include "WaveFormat.h"

namespace platform = velmor::platform;

namespace velmor::edittest {
namespace {

using Clip = EditClipOf<TInternalClipboard>;
using velmor::test::FileSizeLimit;

class FailingCopyClip : public TestClip {
public:
    using TestClip::TestClip;
    bool CopyFromMemory(const TWaveFormatRecord&, const void*, int64_t, int64_t) override { return false; }
    bool CopyFromFile(const TWaveFormatRecord&, const std::string&, int64_t, int64_t) override { return false; }
};

class Failures : public EditFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        board = std::make_unique<TInternalClipboard>(prompts);
        board->SetTempDir(tmp());
        board->SetThreshold(0); // every clip in a file
        current = std::make_unique<Clip>(*board);
        std::mt19937 gen(31);
        original = randomBytes(40000, gen);
        doc = &open(original, MakeWaveFormat(8000, 1, 8), GetParam());
        // One good step first: it must still undo after the failure.
        select(*doc, 0, 1000);
        EXPECT_TRUE(edit().Delete());
        afterFirst = contents(*doc);
        prompts.clear();
    }
    void TearDown() override {
        current.reset();
        board.reset();
        EditFixture::TearDown();
    }
    TWaveEditor edit(EditClip* clip = nullptr) {
        return TWaveEditor(*doc, *undo, prompts, clip ? clip : current.get());
    }
    // Unchanged, one step to undo that brings back the opened bytes, nothing to redo.
    void expectUntouched() {
        EXPECT_EQ(contents(*doc), afterFirst);
        EXPECT_FALSE(undo->CanRedo(doc->FWaveIndex));
        EXPECT_EQ(undo->Item(doc->FWaveIndex)->Position(), 1);
        ASSERT_TRUE(edit().Undo());
        EXPECT_EQ(contents(*doc), original);
    }
    int64_t undoDataSize() { return platform::FileSizeOf(undo->Item(doc->FWaveIndex)->DataFileName()); }

    std::unique_ptr<TInternalClipboard> board;
    std::unique_ptr<Clip> current;
    Bytes original, afterFirst;
    TWaveObject* doc = nullptr;
};

TEST_P(Failures, AClipWhoseFileIsGoneChangesNothing) {
    for (auto command : {&TWaveEditor::Paste, &TWaveEditor::PasteMix}) {
        select(*doc, 2000, 6000);
        ASSERT_TRUE(edit().Copy());
        ASSERT_FALSE(board->InMemory);
        platform::RemoveFile(board->FileName);
        select(*doc, 3000, command == &TWaveEditor::Paste ? 3500 : 3000);
        EXPECT_FALSE((edit().*command)());
        EXPECT_FALSE(prompts.asked().empty());
        EXPECT_EQ(contents(*doc), afterFirst);
        EXPECT_EQ(undo->Item(doc->FWaveIndex)->Position(), 1);
    }
    expectUntouched();

    // Without a history to replay, the room made for the clip goes again all the same.
    const Bytes now = contents(*doc);
    select(*doc, 2000, 6000);
    ASSERT_TRUE(edit().Copy());
    platform::RemoveFile(board->FileName);
    select(*doc, 3000, 3500);
    EXPECT_FALSE(TWaveEditor(*doc, *undo, prompts, current.get(), false).Paste());
    EXPECT_EQ(contents(*doc), now);
}

TEST_P(Failures, CutKeepsTheAudioWhenTheClipCannotTakeIt) {
    FailingCopyClip clip(tmp(), 0);
    select(*doc, 2000, 6000);
    EXPECT_FALSE(edit(&clip).Cut());
    expectUntouched();
}

TEST_P(Failures, AFullDiskForTheDocumentStopsAPasteBeforeItMovesAnything) {
    if (!doc->FInMemory) {
        select(*doc, 100, 9100);
        ASSERT_TRUE(edit().Copy());
        select(*doc, 500, 500);
        {
            FileSizeLimit limit(rlim_t(doc->FDataLength + 4000)); // room for the undo side, not for the clip
            EXPECT_FALSE(edit().Paste());
        }
        EXPECT_FALSE(prompts.asked().empty());
    }
    expectUntouched();
}

TEST_P(Failures, AFullDiskForTheUndoStoreLeavesDocumentAndHistoryAsTheyWere) {
    select(*doc, 100, 9100);
    ASSERT_TRUE(edit().Copy());
    const int64_t used = undoDataSize();
    struct Case {
        const char* what;
        bool (TWaveEditor::*command)();
        int64_t start, end;
        int64_t room; // beyond the undo data in use: the data file's limit
    } cases[] = {
        {"undo side of a cut", &TWaveEditor::Cut, 1000, 30000, 5000},
        {"undo side of a paste", &TWaveEditor::Paste, 1000, 30000, 5000},
        // Both sides take 9000 bytes and a header; the document keeps its length, so only the store is short.
        {"redo side of a paste", &TWaveEditor::Paste, 1000, 10000, kUndoRangeHeaderSize + 9000 + 4000},
        {"redo side of a mix-paste", &TWaveEditor::PasteMix, 1000, 1000, kUndoRangeHeaderSize + 9000 + 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(*doc, c.start, c.end);
        prompts.clear();
        {
            FileSizeLimit limit(rlim_t(used + c.room));
            EXPECT_FALSE((edit().*c.command)());
        }
        EXPECT_FALSE(prompts.asked().empty());
        EXPECT_EQ(contents(*doc), afterFirst);
        EXPECT_EQ(board->GetDataSize(), 9000); // a cut that failed did not take the clip either
        EXPECT_EQ(undo->Item(doc->FWaveIndex)->Position(), 1);
        EXPECT_FALSE(undo->CanRedo(doc->FWaveIndex));
    }
    expectUntouched();
}

// A data file deleted behind the program's back (a cleaner of the temporary folder): every command that needs it
// stops with the editing commands' own text, once, whether it records or not, and before it records anything.
using DataFileFailures = Failures; // documents in a data file only

TEST_P(DataFileFailures, AFileThatIsGoneStopsEachCommandWithItsOwnText) {
    select(*doc, 100, 9100);
    ASSERT_TRUE(edit().Copy());
    platform::RemoveFile(doc->FDataFileName);
    const int64_t length = doc->FDataLength;
    struct Case {
        const char* name;
        bool (TWaveEditor::*command)();
        int64_t start, end;
    } cases[] = {
        {"Cut", &TWaveEditor::Cut, 1000, 3000},           {"Delete", &TWaveEditor::Delete, 1000, 3000},
        {"TrimLeft", &TWaveEditor::TrimLeft, 1000, 3000}, {"TrimRight", &TWaveEditor::TrimRight, 1000, 3000},
        {"Paste", &TWaveEditor::Paste, 1000, 3000},       {"PasteMix", &TWaveEditor::PasteMix, 1000, 1000},
    };
    for (bool recording : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (recording ? " recording" : " not recording"));
            select(*doc, c.start, c.end);
            prompts.clear();
            EXPECT_FALSE((TWaveEditor(*doc, *undo, prompts, current.get(), recording).*c.command)());
            EXPECT_EQ(prompts.texts().join(" | ").toStdString(), "打开临时文件出错");
            EXPECT_EQ(doc->FDataLength, length);
            EXPECT_EQ(undo->Item(doc->FWaveIndex)->Position(), 1);
        }
    }
    // Undo grows the data again: it stops the same way (and the history it could not follow goes).
    prompts.clear();
    EXPECT_FALSE(edit().Undo());
    EXPECT_EQ(prompts.texts().join(" | ").toStdString(), "打开临时文件出错");
    EXPECT_EQ(doc->FDataLength, length);
}

INSTANTIATE_TEST_SUITE_P(Documents, Failures, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "File" : "Memory"); });
INSTANTIATE_TEST_SUITE_P(Documents, DataFileFailures, ::testing::Values(true));

} // namespace
} // namespace velmor::edittest
