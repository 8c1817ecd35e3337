// Store files that were truncated or changed behind the store's back: every replay of a damaged step is refused
// before a single byte reaches the consumer, nothing moves, and nothing reads outside what the files hold.
// (Also run under valgrind by ctest.)

#include "ScriptedPrompts.h"
#include "UndoTestSupport.h"

#include <limits>

using namespace velmor::undotest;
using namespace velmor;

namespace {

class UndoStoreDamage : public TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        ASSERT_TRUE(m.SetBufferSize(1));
        ASSERT_TRUE(m.OpenItem(kDoc, tmp()));
        for (size_t bytes : {3000u, 6000u, 2500u}) {
            const Edit e = makeEdit(doc, EditKind::Range, gen, bytes);
            ASSERT_TRUE(recordEdit(m, kDoc, e, "edit", gen));
            doc = e.after;
            edits.push_back(e);
        }
        index = item().IndexFileName();
        data = item().DataFileName();
    }

    TUndoItem& item() { return *m.Item(kDoc); }
    UndoStepRecord record(int32_t k) {
        UndoStepRecord r;
        EXPECT_TRUE(item().ReadStep(k, r));
        return r;
    }
    void writeRecord(int32_t k, const UndoStepRecord& r) {
        unsigned char raw[undoindex::kRecordSize];
        undoindex::Encode(k, r, raw);
        Bytes bytes = readBytes(index);
        std::copy(raw, raw + sizeof raw, bytes.begin() + k * undoindex::kRecordSize);
        writeBytes(index, bytes);
    }

    // The undo is refused with `error`: the consumer never runs and the history stays where it was.
    void expectUndoRefused(UndoError error) {
        const int32_t position = item().Position(), count = item().Count();
        int calls = 0;
        EXPECT_FALSE(m.ReplayUndo(kDoc, [&](const UndoChunk&) { return ++calls > 0; }));
        EXPECT_EQ(m.LastError(), error);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(item().Position(), position);
        EXPECT_EQ(item().Count(), count);
    }
    void expectUndoWorks() {
        DocState before = doc;
        StreamApplier applier(doc);
        ASSERT_TRUE(m.ReplayUndo(kDoc, std::ref(applier))) << int(m.LastError());
        EXPECT_NE(doc, before);
    }

    static constexpr int32_t kDoc = 12;
    std::mt19937 gen{2024};
    ScriptedPrompts prompts;
    TUndoRedoManager m{prompts};
    DocState doc = initialDoc(gen, 4000);
    std::vector<Edit> edits;
    std::string index, data;
};

TEST_F(UndoStoreDamage, ATruncatedIndexIsRefused) {
    for (size_t size : {3 * 256 - 1, 2 * 256 + 100, 0}) {
        fs::resize_file(index, size);
        expectUndoRefused(UndoError::IndexDamaged);
        int32_t mode = 0;
        std::string caption;
        EXPECT_FALSE(m.GetUndoCaption(kDoc, mode, caption));
        EXPECT_EQ(m.LastError(), UndoError::IndexDamaged);
    }
    // A new step cannot be put after a step the index no longer holds; purging starts afresh.
    const Edit e = makeEdit(doc, EditKind::Range, gen, 1000);
    EXPECT_FALSE(recordEdit(m, kDoc, e, "next", gen));
    EXPECT_EQ(m.LastError(), UndoError::IndexDamaged);
    ASSERT_TRUE(m.Purge(kDoc));
    ASSERT_TRUE(recordEdit(m, kDoc, e, "next", gen));
    doc = e.after;
    expectUndoWorks();
}

TEST_F(UndoStoreDamage, EveryChangedByteOfARecordIsNoticed) {
    const Bytes original = readBytes(index);
    for (int64_t i = 2 * undoindex::kRecordSize; i < 3 * undoindex::kRecordSize; ++i) {
        flipByte(index, i);
        expectUndoRefused(UndoError::IndexDamaged);
        writeBytes(index, original);
    }
    expectUndoWorks();
}

TEST_F(UndoStoreDamage, ARecordInTheWrongPlaceIsRefused) {
    Bytes bytes = readBytes(index);
    std::copy(bytes.begin(), bytes.begin() + undoindex::kRecordSize, bytes.begin() + 2 * undoindex::kRecordSize);
    writeBytes(index, bytes);
    expectUndoRefused(UndoError::IndexDamaged);
}

TEST_F(UndoStoreDamage, AnIndexOfGarbageIsRefused) {
    for (size_t size : {1u, 255u, 256u, 768u, 5000u}) {
        writeBytes(index, randomBytes(size, gen));
        expectUndoRefused(UndoError::IndexDamaged);
    }
    writeBytes(index, Bytes(768, 0));
    expectUndoRefused(UndoError::IndexDamaged);
}

// Records with a correct checksum but values no store writes: refused by their values alone.
TEST_F(UndoStoreDamage, RecordsWithImpossibleValuesAreRefused) {
    const UndoStepRecord good = record(2);
    const int64_t big = std::numeric_limits<int64_t>::max();
    std::vector<std::function<void(UndoStepRecord&)>> damage{
        [](UndoStepRecord& r) { r.Undo.Mode = 0; },
        [](UndoStepRecord& r) { r.Undo.Mode = 9; },
        [](UndoStepRecord& r) { r.Undo.Mode = umFormat; },
        [](UndoStepRecord& r) { r.Undo.Length = kUndoRangeHeaderSize - 1; },
        [](UndoStepRecord& r) { r.Undo.Offset = -1; },
        [big](UndoStepRecord& r) { r.Undo.Offset = big - 10; },
        [big](UndoStepRecord& r) { r.Undo.Length = big; },
        [](UndoStepRecord& r) { r.Undo.Written = r.Undo.Length + 1; },
        [](UndoStepRecord& r) { r.Undo.Written = -1; },
        [](UndoStepRecord& r) { r.Redo.Offset += 1; },
        [](UndoStepRecord& r) { r.Redo.Mode = -3; },
        [](UndoStepRecord& r) {
            r.Redo = {0, 0, 10, 0, 0};
        },
        // Shared bytes: without a place, in or after the step's own streams, more than were written.
        [](UndoStepRecord& r) { r.Redo.SharedLength = 10; },
        [](UndoStepRecord& r) { r.Undo.SharedAt = 5; },
        [](UndoStepRecord& r) {
            r.Redo = {r.Redo.Mode, r.Redo.Offset, r.Redo.Length, r.Redo.Written, r.Redo.Checksum, r.Undo.Offset - 5,
                      10};
        },
        [](UndoStepRecord& r) {
            r.Undo = {r.Undo.Mode, r.Undo.Offset,     r.Undo.Length, r.Undo.Written, r.Undo.Checksum,
                      1,           r.Undo.Written + 1};
        },
        [](UndoStepRecord& r) { r.Redo.SharedAt = -8, r.Redo.SharedLength = 8; },
    };
    for (size_t i = 0; i < damage.size(); ++i) {
        UndoStepRecord r = good;
        damage[i](r);
        writeRecord(2, r);
        SCOPED_TRACE(i);
        expectUndoRefused(UndoError::IndexDamaged);
    }
    writeRecord(2, good);
    expectUndoWorks();
}

TEST_F(UndoStoreDamage, AStreamPastTheEndOfTheDataFileIsRefused) {
    UndoStepRecord r = record(2);
    r.Undo.Offset += 1000000;
    r.Redo.Offset += 1000000;
    writeRecord(2, r);
    expectUndoRefused(UndoError::DataDamaged);
}

// A record that checks out but claims streams far behind the end of the data file: the next step must not grow the
// file to where the record says its streams end.
TEST_F(UndoStoreDamage, ANewStepIsNotPutPastTheEndOfTheDataFile) {
    const int64_t size = int64_t(fs::file_size(data));
    const UndoStepRecord good = record(2);
    ASSERT_EQ(good.Redo.end(), size);
    UndoStepRecord forged = good;
    forged.Undo.Offset += int64_t(1) << 40;
    forged.Redo.Offset = forged.Undo.end();
    writeRecord(2, forged);
    const Edit e = makeEdit(doc, EditKind::Range, gen, 1000);
    EXPECT_FALSE(recordEdit(m, kDoc, e, "next", gen));
    EXPECT_EQ(m.LastError(), UndoError::DataDamaged);
    EXPECT_EQ(int64_t(fs::file_size(data)), size);
    EXPECT_EQ(item().Position(), 3);
    EXPECT_EQ(item().Count(), 3);

    // Right at the end of the data file is where a new step belongs.
    writeRecord(2, good);
    ASSERT_TRUE(recordEdit(m, kDoc, e, "next", gen));
    EXPECT_EQ(record(3).Undo.Offset, size);
    doc = e.after;
    expectUndoWorks();
}

TEST_F(UndoStoreDamage, ATruncatedDataFileIsRefused) {
    const UndoStepRecord last = record(2);
    fs::resize_file(data, size_t(last.Undo.end() - 1));
    expectUndoRefused(UndoError::DataDamaged);
    fs::resize_file(data, size_t(last.Undo.Offset));
    expectUndoRefused(UndoError::DataDamaged);
    fs::resize_file(data, 0);
    expectUndoRefused(UndoError::DataDamaged);
}

TEST_F(UndoStoreDamage, AChangedByteOfAStreamIsNoticedBeforeAnyIsApplied) {
    const UndoStepRecord last = record(2);
    for (int64_t at : {last.Undo.Offset, last.Undo.Offset + last.Undo.Length / 2, last.Undo.end() - 1}) {
        flipByte(data, at);
        expectUndoRefused(UndoError::DataDamaged);
        flipByte(data, at);
    }
    // Damage in another step's stream does not stop this one.
    flipByte(data, record(0).Undo.Offset + 200);
    expectUndoWorks();
    expectUndoWorks();
    expectUndoRefused(UndoError::DataDamaged);
}

TEST_F(UndoStoreDamage, ARedoOfADamagedStreamIsRefused) {
    expectUndoWorks();
    const UndoStepRecord last = record(2);
    flipByte(data, last.Redo.end() - 1);
    int calls = 0;
    EXPECT_FALSE(m.ReplayRedo(kDoc, [&](const UndoChunk&) { return ++calls > 0; }));
    EXPECT_EQ(m.LastError(), UndoError::DataDamaged);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(item().Position(), 2);
    fs::resize_file(data, size_t(last.Redo.Offset + 10));
    EXPECT_FALSE(m.ReplayRedo(kDoc, [&](const UndoChunk&) { return ++calls > 0; }));
    EXPECT_EQ(m.LastError(), UndoError::DataDamaged);
}

// The data file shrinks while a step is being read back: the next chunk fails, nothing is read past the end.
TEST_F(UndoStoreDamage, ADataFileCutDuringAReplayStopsIt) {
    int32_t mode = 0;
    std::string caption;
    const unsigned char* chunk = nullptr;
    int64_t total = 0, size = 0;
    ASSERT_TRUE(m.StartUndo(kDoc, mode, caption, chunk, total, size));
    ASSERT_GT(total, size);
    fs::resize_file(data, size_t(record(1).Redo.end()));
    EXPECT_FALSE(m.ReadNextUndoChunk(kDoc, chunk, size));
    EXPECT_EQ(m.LastError(), UndoError::DataDamaged);
    EXPECT_FALSE(m.ReadNextUndoChunk(kDoc, chunk, size));
    EXPECT_EQ(m.LastError(), UndoError::NotReplaying);
}

// The files lose their names (a cleaner of the temporary folder): the open store still holds them, and closing it
// still ends cleanly.
TEST_F(UndoStoreDamage, FilesDeletedBehindTheStoresBackDoNoHarm) {
    fs::remove(index);
    fs::remove(data);
    expectUndoWorks();
    EXPECT_TRUE(m.CloseItem(kDoc));
    EXPECT_FALSE(item().FilesOpen());
}

} // namespace
