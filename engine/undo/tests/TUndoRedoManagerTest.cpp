// The stores of all documents, the transfer buffer, and the question before a large step.

#include "ScriptedPrompts.h"
#include "UndoTestSupport.h"

#include <climits>

using namespace velmor::undotest;
using namespace velmor;

namespace {

// The prompt text is compared with this string exactly, so it has to match the text the manager
// shows, character for character.
const QString kWarningText = QStringLiteral(
    "本次操作的数据量超出预设的警告数值，是否保存撤销/重复信息（若此次不保存，则以前的撤销/重复信息会成为无效）？");

// Each test gets a manager wired to scripted prompts and a fixed-seed generator, and opens its
// stores in the temporary folder from TestFolder.
class UndoManager : public TestFolder {
protected:
    // One step whose undo side is `bytes` long in all; its redo side is a bare header.
    bool bigStep(int32_t doc, const Bytes& bytes) {
        // The redo stream is random bytes exactly the length of the range header, so the redo side
        // carries no range payload.
        const Bytes redo = randomBytes(size_t(kUndoRangeHeaderSize), gen);
        // Both length arguments are the whole size, so each stream is handed over complete in one
        // call. The step counts as recorded only if both calls succeed.
        return m.BeginUndoEntry(doc, umRangeReplace, "big", bytes.data(), int64_t(bytes.size()),
                                int64_t(bytes.size())) &&
               m.BeginRedoEntry(doc, umRangeReplace, redo.data(), int64_t(redo.size()), int64_t(redo.size()));
    }
    // Replays the undo side and gives the chunk sizes and the bytes.
    std::vector<int64_t> undoChunks(int32_t doc, Bytes& out) {
        // Records each chunk's size in order so tests can check how the buffer split the stream.
        // For example, 5000 bytes with a 1024-byte buffer give 1024 four times, then 904.
        std::vector<int64_t> sizes;
        // This uses EXPECT because ASSERT cannot return a value from this function, and a failure
        // prints the last error as a number. The consumer returns true each time, so the replay
        // runs to the end.
        EXPECT_TRUE(m.ReplayUndo(doc, [&](const UndoChunk& c) {
            sizes.push_back(c.Size);
            out.insert(out.end(), c.Data, c.Data + c.Size);
            return true;
        })) << int(m.LastError());
        return sizes;
    }

    // A fixed seed makes the random contents the same on every run.
    std::mt19937 gen{7};
    ScriptedPrompts prompts;
    // Declared after prompts so that the prompt object already exists when the manager is built.
    TUndoRedoManager m{prompts};
};

TEST_F(UndoManager, HasAStoreForEachDocumentNumber) {
    // Document numbers run from 1 to kItemCount inclusive. Each store reports its own number and
    // starts with no files open.
    for (int32_t i = 1; i <= TUndoRedoManager::kItemCount; ++i) {
        ASSERT_NE(m.Item(i), nullptr);
        EXPECT_EQ(m.Item(i)->WaveIndex(), i);
        EXPECT_FALSE(m.Item(i)->FilesOpen());
    }
    int32_t mode = 0;
    std::string caption;
    const unsigned char* data = nullptr;
    int64_t total = 0, chunk = 0;
    // Zero, a negative, one past the top and INT_MAX must each be refused by every call below, and
    // OpenItem must report BadArguments.
    for (int32_t bad : {0, -1, TUndoRedoManager::kItemCount + 1, INT_MAX}) {
        EXPECT_EQ(m.Item(bad), nullptr);
        EXPECT_FALSE(m.OpenItem(bad, tmp()));
        EXPECT_EQ(m.LastError(), UndoError::BadArguments);
        EXPECT_FALSE(m.BeginUndoEntry(bad, umRangeUndo, "x", nullptr, kUndoRangeHeaderSize, 0));
        EXPECT_FALSE(m.AppendUndoData(bad, nullptr, 0));
        EXPECT_FALSE(m.CanUndo(bad));
        EXPECT_FALSE(m.CanRedo(bad));
        EXPECT_FALSE(m.StartUndo(bad, mode, caption, data, total, chunk));
        EXPECT_FALSE(m.Purge(bad));
        EXPECT_FALSE(m.DiscardRedo(bad));
        EXPECT_FALSE(m.CloseItem(bad));
    }
    // Refused opens must leave nothing in the temporary folder.
    EXPECT_TRUE(velmor::test::folderNames(dir / "tmp").empty());
}

TEST_F(UndoManager, KeepsTheDocumentsApart) {
    ASSERT_TRUE(m.OpenItem(1, tmp()));
    ASSERT_TRUE(m.OpenItem(64, tmp()));
    // Each open store adds two entries to the folder, so two stores give four.
    EXPECT_EQ(velmor::test::folderNames(dir / "tmp").size(), 4u);
    const Bytes a = randomBytes(300, gen), b = randomBytes(500, gen);
    ASSERT_TRUE(bigStep(1, a));
    ASSERT_TRUE(bigStep(64, b));
    // Document 64 gets two steps and document 1 gets one, so undoing in document 1 must leave
    // document 64 at position 2.
    ASSERT_TRUE(bigStep(64, b));
    Bytes out;
    undoChunks(1, out);
    EXPECT_EQ(out, a);
    EXPECT_FALSE(m.CanUndo(1));
    EXPECT_EQ(m.Item(64)->Position(), 2);
    ASSERT_TRUE(m.CloseItem(1));
    // Closing one store removes only its own two entries.
    EXPECT_EQ(velmor::test::folderNames(dir / "tmp").size(), 2u);
    EXPECT_TRUE(m.CanUndo(64));
}

TEST_F(UndoManager, TheDefaultBufferReadsAMillionBytesInThreeChunks) {
    // The default buffer is 384 KB, which is 393216 bytes.
    EXPECT_EQ(m.BufferSize(), 393216);
    ASSERT_TRUE(m.OpenItem(2, tmp()));
    const Bytes bytes = randomBytes(1000000, gen);
    ASSERT_TRUE(bigStep(2, bytes));
    Bytes out;
    // 1,000,000 bytes split as 393216 + 393216 = 786432, which leaves 213568 for the last chunk.
    EXPECT_EQ(undoChunks(2, out), (std::vector<int64_t>{393216, 393216, 213568}));
    EXPECT_EQ(out, bytes);
}

TEST_F(UndoManager, AOneKilobyteBufferRoundTripsAFiveThousandByteStep) {
    // The argument is in kilobytes, so 1 gives a 1024-byte buffer.
    ASSERT_TRUE(m.SetBufferSize(1));
    EXPECT_EQ(m.BufferSize(), 1024);
    ASSERT_TRUE(m.OpenItem(2, tmp()));
    const Bytes bytes = randomBytes(5000, gen);
    ASSERT_TRUE(bigStep(2, bytes));
    Bytes out;
    // 5000 = 4 × 1024 + 904.
    EXPECT_EQ(undoChunks(2, out), (std::vector<int64_t>{1024, 1024, 1024, 1024, 904}));
    EXPECT_EQ(out, bytes);
}

TEST_F(UndoManager, ABufferSizeBelowOneKilobyteMeansTheDefault) {
    ASSERT_TRUE(m.OpenItem(2, tmp()));
    const Bytes bytes = randomBytes(1000000, gen);
    ASSERT_TRUE(bigStep(2, bytes));
    // Each pass first sets 1 KB so that a fallback to the default can be seen. Then 0, -1 and
    // INT_MIN all succeed and give the default size, and three chunks confirm the 384 KB split.
    for (int32_t kb : {0, -1, INT_MIN}) {
        ASSERT_TRUE(m.SetBufferSize(1));
        EXPECT_TRUE(m.SetBufferSize(kb));
        EXPECT_EQ(m.BufferSize(), TUndoRedoManager::kDefaultBufferSize);
        Bytes out;
        EXPECT_EQ(undoChunks(2, out).size(), 3u);
        EXPECT_EQ(out, bytes);
        int32_t mode = 0;
        std::string caption;
        const unsigned char* data = nullptr;
        int64_t total = 0, chunk = 0;
        // Redoing after each undo puts the step back, so the next pass can undo it again.
        ASSERT_TRUE(m.StartRedo(2, mode, caption, data, total, chunk));
    }
    // Sizes above kMaxBufferKB are refused and leave the current size in place.
    EXPECT_FALSE(m.SetBufferSize(TUndoRedoManager::kMaxBufferKB + 1));
    EXPECT_FALSE(m.SetBufferSize(INT_MAX));
    EXPECT_EQ(m.BufferSize(), TUndoRedoManager::kDefaultBufferSize);
}

TEST_F(UndoManager, StartGivesModeCaptionAndTheFirstChunkInTheBuffer) {
    ASSERT_TRUE(m.SetBufferSize(1));
    ASSERT_TRUE(m.OpenItem(5, tmp()));
    const Bytes undo = randomBytes(3000, gen), redo = randomBytes(200, gen);
    // The caption is stored with spaces at both ends, and it comes back trimmed below.
    ASSERT_TRUE(m.BeginUndoEntry(5, umInPlace, " 混合粘贴 ", undo.data(), 3000, 3000));
    ASSERT_TRUE(m.BeginRedoEntry(5, umInPlace, redo.data(), 200, 200));
    int32_t mode = 0;
    std::string caption;
    const unsigned char* data = nullptr;
    int64_t total = 0, chunk = 0;
    ASSERT_TRUE(m.StartUndo(5, mode, caption, data, total, chunk));
    EXPECT_EQ(mode, umInPlace);
    EXPECT_EQ(caption, "混合粘贴");
    EXPECT_EQ(total, 3000);
    // With a 1 KB buffer the first chunk holds 1024 of the 3000 bytes, and ReadNextUndoChunk
    // delivers the rest.
    EXPECT_EQ(chunk, 1024);
    EXPECT_TRUE(std::equal(data, data + chunk, undo.begin()));
    // While an undo is being read, asking for redo chunks fails with NotReplaying and does not
    // disturb the undo read.
    EXPECT_FALSE(m.ReadNextRedoChunk(5, data, chunk));
    EXPECT_EQ(m.LastError(), UndoError::NotReplaying);
    ASSERT_TRUE(m.ReadNextUndoChunk(5, data, chunk));
    EXPECT_TRUE(std::equal(data, data + chunk, undo.begin() + 1024));
    ASSERT_TRUE(m.ReadNextUndoChunk(5, data, chunk));
    // The third chunk is the remainder: 3000 - 2048 = 952 bytes.
    EXPECT_EQ(chunk, 3000 - 2048);
    EXPECT_FALSE(m.ReadNextUndoChunk(5, data, chunk)); // the stream has ended

    ASSERT_TRUE(m.GetRedoCaption(5, mode, caption));
    EXPECT_EQ(caption, "混合粘贴");
    // The 200-byte redo stream fits in one 1024-byte chunk, so the total and the first chunk are
    // equal.
    ASSERT_TRUE(m.StartRedo(5, mode, caption, data, total, chunk));
    EXPECT_EQ(total, 200);
    EXPECT_EQ(chunk, 200);
    EXPECT_TRUE(std::equal(data, data + chunk, redo.begin()));
}

TEST_F(UndoManager, AConsumerThatStopsEndsTheReplay) {
    ASSERT_TRUE(m.SetBufferSize(1));
    ASSERT_TRUE(m.OpenItem(5, tmp()));
    ASSERT_TRUE(bigStep(5, randomBytes(5000, gen)));
    int calls = 0;
    // The consumer returns true on the first call and false on the second, so the replay stops
    // after two of the five chunks and reports failure. The test still expects a redo to be
    // available.
    EXPECT_FALSE(m.ReplayUndo(5, [&](const UndoChunk&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(m.CanRedo(5));
}

TEST_F(UndoManager, DiscardRedoAndCancelReachTheStore) {
    ASSERT_TRUE(m.OpenItem(9, tmp()));
    ASSERT_TRUE(bigStep(9, randomBytes(200, gen)));
    ASSERT_TRUE(bigStep(9, randomBytes(200, gen)));
    Bytes out;
    // One undo leaves position 1 with one step to redo.
    undoChunks(9, out);
    ASSERT_TRUE(m.CanRedo(9));
    EXPECT_TRUE(m.DiscardRedo(9));
    EXPECT_FALSE(m.CanRedo(9));
    const Bytes s = randomBytes(400, gen);
    // An entry begun with 200 of its 400 bytes is left open and then cancelled, which must leave
    // the history at position 1.
    ASSERT_TRUE(m.BeginUndoEntry(9, umRangeUndo, "x", s.data(), 400, 200));
    EXPECT_TRUE(m.CancelEntry(9));
    EXPECT_EQ(m.Item(9)->Position(), 1);
}

TEST_F(UndoManager, PurgeAndCloseFreeTheFiles) {
    ASSERT_TRUE(m.OpenItem(3, tmp()));
    ASSERT_TRUE(bigStep(3, randomBytes(10000, gen)));
    const std::string index = m.Item(3)->IndexFileName(), data = m.Item(3)->DataFileName();
    // The data file holds the 10000 undo bytes plus the redo header, so it is larger than 10000
    // bytes.
    EXPECT_GT(fs::file_size(data), 10000u);
    // Purge empties both files to zero bytes but keeps them; only CloseItem removes them.
    ASSERT_TRUE(m.Purge(3));
    EXPECT_EQ(fs::file_size(index), 0u);
    EXPECT_EQ(fs::file_size(data), 0u);
    EXPECT_FALSE(m.CanUndo(3));
    ASSERT_TRUE(m.CloseItem(3));
    EXPECT_TRUE(velmor::test::folderNames(dir / "tmp").empty());
}

TEST_F(UndoManager, DestroyingTheManagerDeletesEveryStore) {
    {
        // A separate manager in its own scope, so its destructor runs before the final folder
        // check.
        ScriptedPrompts p;
        TUndoRedoManager other(p);
        for (int32_t i : {1, 2, 64}) {
            ASSERT_TRUE(other.OpenItem(i, tmp()));
            const Bytes s = randomBytes(300, gen);
            ASSERT_TRUE(other.BeginUndoEntry(i, umRangeUndo, "x", s.data(), 300, 300));
        }
        // Three stores with two entries each make six.
        EXPECT_EQ(velmor::test::folderNames(dir / "tmp").size(), 6u);
    }
    EXPECT_TRUE(velmor::test::folderNames(dir / "tmp").empty());
}

// ---- the question before a large step

struct WarningCase {
    // The fields up to ticked set up the test and the scripted answer; the remaining fields are
    // expectations.
    bool rememberedNoMore;
    int32_t rememberedAction;
    int64_t undoSize, redoSize;
    PromptAnswer answer;
    bool ticked;
    bool asked;       // expected: the question is shown
    bool skip;        // expected result: record no undo
    bool noMoreAfter; // expected settings afterwards
    int32_t actionAfter;
};

// Lets gtest print a failing case readably rather than as raw bytes.
void PrintTo(const WarningCase& c, std::ostream* out) {
    *out << "remembered " << c.rememberedNoMore << "/" << c.rememberedAction << ", sizes " << c.undoSize << "/"
         << c.redoSize << ", answer " << int(c.answer) << (c.ticked ? " ticked" : "");
}

// The setting of 64 is in kilobytes, so the threshold in bytes is 65536.
constexpr int64_t kLimit = 64 * 1024; // a warning setting of 64 KB
constexpr int32_t kUntouched = 7;     // an action value no answer writes

class UndoSizeWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(UndoSizeWarning, AnswersAsTheSettingsAndTheUserSay) {
    const WarningCase& c = GetParam();
    ScriptedPrompts prompts;
    // The settings are the limit in KB, whether a remembered answer applies, and the remembered
    // action.
    TUndoRedoManager m(prompts, {64, c.rememberedNoMore, c.rememberedAction});
    // Scripts the answer to the next no-more question, along with the state of its tick box.
    prompts.answerNoMore(c.answer, c.ticked);
    // A true result means the step is to be recorded without undo data.
    EXPECT_EQ(m.URDataSizeWarning(c.undoSize, c.redoSize), c.skip);
    ASSERT_EQ(prompts.asked().size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(prompts.asked()[0].kind, ScriptedPrompts::Asked::Kind::NoMore);
        EXPECT_EQ(prompts.asked()[0].request.text, kWarningText);
        EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("提醒"));
    }
    EXPECT_EQ(m.WarningSettings().NoMoreUndoRedoDataSizeWarn, c.noMoreAfter);
    EXPECT_EQ(m.WarningSettings().NoMoreUndoRedoDataSizeWarnAction, c.actionAfter);
    // Answering never changes the limit itself.
    EXPECT_EQ(m.WarningSettings().URDataSizeWarning, 64);
}

using A = PromptAnswer;
// Each row reads as remembered flag, remembered action, undo size, redo size, answer and tick,
// followed by asked, skip, flag after and action after. Among the remembered rows, action 0 skips
// while actions 1 and 5 both record.
INSTANTIATE_TEST_SUITE_P(
    TruthTable, UndoSizeWarning,
    ::testing::Values(
        // below the limit: no question, record
        WarningCase{false, kUntouched, kLimit - 1, kLimit - 1, A::No, true, false, false, false, kUntouched},
        WarningCase{false, kUntouched, 0, 0, A::No, false, false, false, false, kUntouched},
        // at the limit on either side, or above on both: the question
        WarningCase{false, kUntouched, kLimit, 0, A::Yes, false, true, false, false, kUntouched},
        WarningCase{false, kUntouched, 0, kLimit, A::No, false, true, true, false, kUntouched},
        WarningCase{false, kUntouched, kLimit + 1, kLimit * 9, A::Cancel, false, true, true, false, kUntouched},
        // the box ticked: the answer is remembered; closing the box skips this time but remembers "record"
        WarningCase{false, kUntouched, kLimit, kLimit, A::Yes, true, true, false, true, 1},
        WarningCase{false, kUntouched, kLimit, 0, A::No, true, true, true, true, 0},
        WarningCase{false, kUntouched, 0, kLimit, A::Cancel, true, true, true, true, 1},
        // a remembered answer: no question, whatever the sizes
        WarningCase{true, 0, kLimit * 100, 0, A::Yes, false, false, true, true, 0},
        WarningCase{true, 0, 0, 0, A::Yes, false, false, true, true, 0},
        WarningCase{true, 1, kLimit * 100, kLimit, A::No, false, false, false, true, 1},
        WarningCase{true, 5, kLimit, 0, A::No, true, false, false, true, 5}));

TEST(UndoSizeWarningDefaults, TheLimitIsEightMegabytesAndATickedAnswerIsUsedNextTime) {
    ScriptedPrompts prompts;
    TUndoRedoManager m(prompts);
    // The default limit of 8192 KB is 8388608 bytes, and one byte below it on both sides asks
    // nothing.
    EXPECT_EQ(m.WarningSettings().URDataSizeWarning, 8192);
    EXPECT_FALSE(m.URDataSizeWarning(8192 * 1024 - 1, 8192 * 1024 - 1));
    EXPECT_TRUE(prompts.asked().empty());
    prompts.answerNoMore(PromptAnswer::No, true);
    // The undo size alone reaching the limit triggers the question. The ticked No is stored, so
    // the 2^40-byte step after it is skipped without a second question.
    EXPECT_TRUE(m.URDataSizeWarning(8192 * 1024, 0));
    EXPECT_TRUE(m.URDataSizeWarning(int64_t(1) << 40, 0));
    EXPECT_EQ(prompts.asked().size(), 1u);
    // Clearing the remembered flag brings the question back. Here the redo size alone triggers it,
    // and the Yes answer lets recording go ahead.
    m.SetWarningSettings({8192, false, 0});
    prompts.answerNoMore(PromptAnswer::Yes, false);
    EXPECT_FALSE(m.URDataSizeWarning(0, 8192 * 1024));
    EXPECT_EQ(prompts.asked().size(), 2u);
}

TEST_F(UndoManager, QueryUndoSizePurgesTheStoreWhenNothingIsRecorded) {
    // A 64 KB limit with no remembered answer.
    m.SetWarningSettings({64, false, 0});
    ASSERT_TRUE(m.OpenItem(4, tmp()));
    ASSERT_TRUE(bigStep(4, randomBytes(1000, gen)));
    prompts.answerNoMore(PromptAnswer::Yes, false);
    // Yes keeps recording and leaves the earlier step in place. The 10-byte query below is under
    // the limit and asks nothing.
    EXPECT_FALSE(m.QueryUndoSize(4, kLimit, kLimit));
    EXPECT_TRUE(m.CanUndo(4));
    EXPECT_FALSE(m.QueryUndoSize(4, 10, 10));
    EXPECT_TRUE(m.CanUndo(4));
    prompts.answerNoMore(PromptAnswer::No, false);
    // Answering No returns true and also purges the store, so the earlier step is gone and the
    // data file is emptied.
    EXPECT_TRUE(m.QueryUndoSize(4, kLimit, 0));
    EXPECT_FALSE(m.CanUndo(4));
    EXPECT_EQ(fs::file_size(m.Item(4)->DataFileName()), 0u);
    // Only the Yes and the No questions were asked; the under-limit query added none.
    EXPECT_EQ(prompts.asked().size(), 2u);
}

} // namespace
