// The store of one document: its files, where streams go, captions, purge, cancel, and the sides a step may lack.

#include "TUndoItem.h"
#include "UndoTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>

using namespace velmor::undotest;
using namespace velmor;

namespace {

// Fixture: a TUndoItem numbered 3 with its files already opened in tmp(), and a seeded generator
// so stream bytes repeat from run to run. written keeps every stream begun in order, so when every
// step has both sides, written[2k] and written[2k+1] are step k's undo and redo sides.
class UndoItem : public TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        ASSERT_TRUE(item.OpenFiles(tmp()));
    }

    // A complete step of range streams: `undoData` and `redoData` bytes after the range header.
    bool step(const std::string& caption, size_t undoData, size_t redoData, int32_t undoMode = umRangeUndo,
              int32_t redoMode = umRangeRedo) {
        // Both sides are written whole in their Begin call (size equals total), so the step is
        // complete at once. When the undo side fails, && skips the redo side.
        return beginUndo(caption, undoData, undoMode) && beginRedo(redoData, redoMode);
    }
    bool beginUndo(const std::string& caption, size_t dataBytes, int32_t mode = umRangeUndo) {
        const Bytes s = stream(dataBytes);
        return item.BeginUndoEntry(mode, caption, s.data(), int64_t(s.size()), int64_t(s.size()));
    }
    bool beginRedo(size_t dataBytes, int32_t mode = umRangeRedo) {
        const Bytes s = stream(dataBytes);
        return item.BeginRedoEntry(mode, s.data(), int64_t(s.size()), int64_t(s.size()));
    }
    Bytes stream(size_t dataBytes) {
        // Each stream is random bytes throughout, header included, kUndoRangeHeaderSize plus
        // dataBytes long; dataBytes 0 gives a header-only stream.
        Bytes s = randomBytes(size_t(kUndoRangeHeaderSize) + dataBytes, gen);
        written.push_back(s);
        return s;
    }
    // Reads index record k (0-based) and reports the item's error if the read fails, in which case
    // a default record comes back.
    UndoStepRecord record(int32_t k) {
        UndoStepRecord r;
        EXPECT_TRUE(item.ReadStep(k, r)) << int(item.LastError());
        return r;
    }
    // The whole side a replay hands out, read in chunks of the buffer.
    Bytes replay(bool undo, size_t bufferSize = 1024) {
        Bytes buffer(bufferSize), out;
        int64_t total = 0, chunk = 0;
        const bool started =
            undo ? item.ReadFirstUndoChunk(buffer, total, chunk) : item.ReadFirstRedoChunk(buffer, total, chunk);
        if (!started) return {};
        out.insert(out.end(), buffer.begin(), buffer.begin() + chunk);
        // Stops once the bytes gathered reach the stream's total. A failed read stops it early,
        // and the shorter result then differs from the stream it is compared with.
        while (int64_t(out.size()) < total) {
            const bool read = undo ? item.ReadNextUndoChunk(buffer, chunk) : item.ReadNextRedoChunk(buffer, chunk);
            EXPECT_TRUE(read);
            if (!read) break;
            out.insert(out.end(), buffer.begin(), buffer.begin() + chunk);
        }
        return out;
    }

    std::mt19937 gen{99};
    std::vector<Bytes> written; // every stream begun, in order
    TUndoItem item{3};
};

// Prefix, five letters "A".."Z", ".TMP".
bool tempName(const std::string& path, const std::string& prefix) {
    // Only the start is compared with prefix, so prefix must be three characters for the letter
    // check on positions 3 to 7 to line up.
    const std::string name = fs::path(path).filename().string();
    return name.size() == 12 && name.starts_with(prefix) && name.ends_with(".TMP") &&
           std::all_of(name.begin() + 3, name.begin() + 8, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Opening creates exactly two empty files in the test's tmp folder, with mode 0600 (owner read and
// write), and starts with an empty history.
TEST_F(UndoItem, ReservesAnIndexAndADataFileOfItsOwn) {
    EXPECT_TRUE(tempName(item.IndexFileName(), "UDC")) << item.IndexFileName();
    EXPECT_TRUE(tempName(item.DataFileName(), "UDD")) << item.DataFileName();
    EXPECT_EQ(fs::path(item.IndexFileName()).parent_path(), dir / "tmp");
    EXPECT_EQ(velmor::test::folderNames(dir / "tmp").size(), 2u);
    for (const std::string& f : {item.IndexFileName(), item.DataFileName()}) {
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    EXPECT_TRUE(item.FilesOpen());
    EXPECT_EQ(item.WaveIndex(), 3);
    EXPECT_FALSE(item.CanUndo());
    EXPECT_FALSE(item.CanRedo());
}

// A temporary folder that does not exist is not created. The files go to dir/cache/velmor/tmp
// instead, TempDir reports that folder, and closing leaves it empty.
TEST_F(UndoItem, AMissingTemporaryFolderMeansThePrivateDefaultOne) {
    TUndoItem other(4);
    ASSERT_TRUE(other.OpenFiles((dir / "nowhere").string()));
    EXPECT_EQ(fs::path(other.IndexFileName()).parent_path(), dir / "cache" / "velmor" / "tmp");
    EXPECT_EQ(other.TempDir(), (dir / "cache" / "velmor" / "tmp").string());
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_TRUE(other.CloseFiles());
    EXPECT_TRUE(velmor::test::folderNames(dir / "cache" / "velmor" / "tmp").empty());
}

// Closing removes both files and the history and is true again when already closed. A later entry
// fails with NotOpen.
TEST_F(UndoItem, ClosingDeletesBothFiles) {
    ASSERT_TRUE(step("cut", 100, 0));
    const std::string index = item.IndexFileName(), data = item.DataFileName();
    EXPECT_TRUE(item.CloseFiles());
    EXPECT_FALSE(fs::exists(index));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(item.FilesOpen());
    EXPECT_FALSE(item.CanUndo());
    EXPECT_TRUE(item.CloseFiles());
    EXPECT_FALSE(beginUndo("x", 0));
    EXPECT_EQ(item.LastError(), UndoError::NotOpen);
}

// Opening an already open item deletes its previous pair, so the folder still holds two files and
// the history starts empty.
TEST_F(UndoItem, OpeningAgainReplacesTheOldFiles) {
    ASSERT_TRUE(step("cut", 10, 0));
    const std::string index = item.IndexFileName();
    ASSERT_TRUE(item.OpenFiles(tmp()));
    EXPECT_FALSE(fs::exists(index));
    EXPECT_EQ(velmor::test::folderNames(dir / "tmp").size(), 2u);
    EXPECT_FALSE(item.CanUndo());
}

// With header h, step one's sides take [0, h+100) and [h+100, 2h+150). Step two's undo starts at
// 2h+150 and its redo at 3h+150, ending at 4h+157. The data file equals all streams joined, and
// the index holds one fixed-size record per step.
TEST_F(UndoItem, StreamsFollowOneAnotherInTheDataFile) {
    ASSERT_TRUE(step("one", 100, 50));
    ASSERT_TRUE(step("two", 0, 7));
    const UndoStepRecord a = record(0), b = record(1);
    const int64_t h = kUndoRangeHeaderSize;
    EXPECT_EQ(a.Undo.Offset, 0);
    EXPECT_EQ(a.Undo.Length, h + 100);
    EXPECT_EQ(a.Redo.Offset, h + 100);
    EXPECT_EQ(a.Redo.Length, h + 50);
    EXPECT_EQ(b.Undo.Offset, 2 * h + 150);
    EXPECT_EQ(b.Redo.Offset, 3 * h + 150);
    EXPECT_EQ(b.Redo.end(), 4 * h + 157);
    Bytes all;
    for (const Bytes& s : written) all.insert(all.end(), s.begin(), s.end());
    EXPECT_EQ(readBytes(item.DataFileName()), all);
    EXPECT_EQ(fs::file_size(item.IndexFileName()), 2u * undoindex::kRecordSize);
}

// Two undos after three steps return the third and second undo sides (written[4], written[2]) and
// leave position 1. The new step drops steps two and three and takes slot 1 at step two's old
// offset. Afterwards undo gives the fourth and first undo sides, and redo the first and fourth
// redo sides.
TEST_F(UndoItem, ThreeStepsUndoTwiceThenANewStepTakesTheSecondPlace) {
    ASSERT_TRUE(step("one", 1000, 10));
    ASSERT_TRUE(step("two", 2000, 20));
    ASSERT_TRUE(step("three", 3000, 30));
    const int64_t secondStart = record(1).Undo.Offset;
    EXPECT_EQ(replay(true), written[4]);
    EXPECT_EQ(replay(true), written[2]);
    EXPECT_TRUE(item.CanRedo());
    EXPECT_EQ(item.Position(), 1);

    ASSERT_TRUE(step("four", 5, 5));
    EXPECT_FALSE(item.CanRedo());
    EXPECT_EQ(item.Count(), 2);
    EXPECT_EQ(item.Position(), 2);
    EXPECT_EQ(record(1).Undo.Offset, secondStart);
    // The dropped steps' data is given back.
    EXPECT_EQ(int64_t(fs::file_size(item.DataFileName())), record(1).Redo.end());
    EXPECT_EQ(replay(true), written[6]);
    EXPECT_EQ(replay(true), written[0]);
    EXPECT_EQ(replay(false), written[1]);
    EXPECT_EQ(replay(false), written[7]);
}

TEST_F(UndoItem, CaptionsAreCutToFortyAndComeBackTrimmed) {
    int32_t mode = 0;
    std::string caption;
    EXPECT_FALSE(item.GetUndoCaption(mode, caption));
    EXPECT_EQ(item.LastError(), UndoError::NoStep);

    // 45 single-byte characters come back as 40, and the mode given with the undo side comes back
    // with its caption.
    ASSERT_TRUE(step(std::string(45, 'x'), 0, 0));
    ASSERT_TRUE(item.GetUndoCaption(mode, caption));
    EXPECT_EQ(caption, std::string(40, 'x'));
    EXPECT_EQ(mode, umRangeUndo);

    // Surrounding spaces are trimmed, and the umInPlace undo mode is reported as given.
    ASSERT_TRUE(step(" abc ", 0, 0, umInPlace, umRangeReplace));
    ASSERT_TRUE(item.GetUndoCaption(mode, caption));
    EXPECT_EQ(caption, "abc");
    EXPECT_EQ(mode, umInPlace);

    // Chinese characters count two: 25 of them keep 20, never a split character.
    std::string chinese;
    for (int i = 0; i < 25; ++i) chinese += "混";
    ASSERT_TRUE(step(chinese, 0, 0));
    ASSERT_TRUE(item.GetUndoCaption(mode, caption));
    // Each of these characters is three UTF-8 bytes, so 20 of them are the first 60 bytes of the
    // string.
    EXPECT_EQ(caption, chinese.substr(0, 20 * 3));
    ASSERT_TRUE(step("剪切a" + chinese, 0, 0));
    ASSERT_TRUE(item.GetUndoCaption(mode, caption));
    EXPECT_EQ(caption, "剪切a" + chinese.substr(0, 17 * 3)); // 2 + 2 + 1 + 17 x 2 = 39: one more would be 41

    // Malformed text ends the caption: a surrogate, an overlong form, a code point past U+10FFFF.
    for (const char* bad : {"\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
        ASSERT_TRUE(step(std::string("剪切") + bad + "x", 0, 0));
        ASSERT_TRUE(item.GetUndoCaption(mode, caption));
        EXPECT_EQ(caption, "剪切");
    }
    // Three undos pass the three malformed-caption steps; the fourth undoes the mixed-caption
    // step. Its redo caption is then offered, and the all-Chinese step before it is next to undo.
    for (int i = 0; i < 3; ++i) replay(true);

    replay(true);
    ASSERT_TRUE(item.GetRedoCaption(mode, caption));
    EXPECT_EQ(caption, "剪切a" + chinese.substr(0, 17 * 3));
    EXPECT_EQ(mode, umRangeRedo);
    ASSERT_TRUE(item.GetUndoCaption(mode, caption));
    EXPECT_EQ(caption, chinese.substr(0, 20 * 3));
}

// Purge truncates both files to zero, even with a redo step pending. It is true again on an empty
// store, and the next step starts at offset 0.
TEST_F(UndoItem, PurgeEmptiesTheHistoryAndBothFiles) {
    ASSERT_TRUE(step("one", 500, 500));
    ASSERT_TRUE(step("two", 500, 500));
    replay(true);
    ASSERT_TRUE(item.Purge());
    EXPECT_EQ(fs::file_size(item.IndexFileName()), 0u);
    EXPECT_EQ(fs::file_size(item.DataFileName()), 0u);
    EXPECT_FALSE(item.CanUndo());
    EXPECT_FALSE(item.CanRedo());
    EXPECT_TRUE(item.Purge());
    ASSERT_TRUE(step("three", 10, 10));
    EXPECT_EQ(record(0).Undo.Offset, 0);
    EXPECT_EQ(replay(true), written[4]);
}

// A step with only its undo side has redo Mode 0 in its record. After undoing it, CanRedo is false
// and redo reads fail with NoStep, while the step before still undoes and redoes normally.
TEST_F(UndoItem, AStepWithoutARedoSideCannotBeRedone) {
    ASSERT_TRUE(step("one", 100, 100));
    ASSERT_TRUE(beginUndo("failed", 300)); // the command failed before it could write its redo side
    EXPECT_EQ(record(1).Redo.Mode, 0);
    EXPECT_EQ(replay(true), written[2]);
    EXPECT_FALSE(item.CanRedo());
    int32_t mode = 0;
    std::string caption;
    EXPECT_FALSE(item.GetRedoCaption(mode, caption));
    Bytes buffer(1024);
    int64_t total = 0, chunk = 0;
    EXPECT_FALSE(item.ReadFirstRedoChunk(buffer, total, chunk));
    EXPECT_EQ(item.LastError(), UndoError::NoStep);
    EXPECT_EQ(replay(true), written[0]);
    EXPECT_EQ(replay(false), written[1]);
}

// The slot of an old step whose redo side was written is taken by a step without one: the old redo side must not
// come back.
TEST_F(UndoItem, ARedoSideIsNeverTakenFromAnOlderStepInTheSameSlot) {
    ASSERT_TRUE(step("one", 100, 100));
    ASSERT_TRUE(step("two", 100, 100));
    replay(true);
    replay(true);
    // Two undos leave position 0, so this undo-only step takes slot 0, where step one's complete
    // redo side was recorded; its record must show Mode 0 and Length 0 for redo.
    ASSERT_TRUE(beginUndo("three", 50));
    const UndoStepRecord r = record(0);
    EXPECT_EQ(r.Redo.Mode, 0);
    EXPECT_EQ(r.Redo.Length, 0);
    EXPECT_EQ(replay(true), written[4]);
    EXPECT_FALSE(item.CanRedo());
    EXPECT_EQ(item.Count(), 0);
}

TEST_F(UndoItem, AnIncompleteRedoSideCannotBeRedone) {
    const Bytes redo = stream(500);
    ASSERT_TRUE(beginUndo("one", 10));
    // The redo side is declared as header plus 500 bytes, but only 200 bytes are written.
    ASSERT_TRUE(item.BeginRedoEntry(umRangeRedo, redo.data(), int64_t(redo.size()), 200));
    EXPECT_EQ(replay(true), written[1]);
    EXPECT_FALSE(item.CanRedo());
}

// The undo side is begun with 500 of its header-plus-1000 bytes. Reading it fails with
// IncompleteSide and the position stays at 2, so the complete step before it is not undone either.
TEST_F(UndoItem, AnIncompleteUndoSideIsRefusedAndNothingMoves) {
    ASSERT_TRUE(step("one", 10, 10));
    const Bytes s = stream(1000);
    ASSERT_TRUE(item.BeginUndoEntry(umRangeUndo, "half", s.data(), int64_t(s.size()), 500));
    Bytes buffer(1024);
    int64_t total = 0, chunk = 0;
    EXPECT_FALSE(item.ReadFirstUndoChunk(buffer, total, chunk));
    EXPECT_EQ(item.LastError(), UndoError::IncompleteSide);
    EXPECT_EQ(item.Position(), 2);
    int32_t mode = 0;
    std::string caption;
    EXPECT_FALSE(item.GetUndoCaption(mode, caption));
    // Completing it makes it replayable.
    ASSERT_TRUE(item.AppendUndoData(s.data() + 500, int64_t(s.size()) - 500));
    EXPECT_EQ(replay(true), s);
}

// Undoing step two and beginning a new step drops step two. Cancelling the new one returns to
// position 1 and cuts the data file back to step one's redo end, but step two does not come back.
// A second cancel finds no open side.
TEST_F(UndoItem, AFailedStepIsCancelledBackToBeforeIt) {
    ASSERT_TRUE(step("one", 100, 100));
    ASSERT_TRUE(step("two", 100, 100));
    replay(true);
    const int64_t end = record(0).Redo.end();
    ASSERT_TRUE(beginUndo("cut", 5000));
    EXPECT_TRUE(item.CancelEntry());
    EXPECT_EQ(item.Position(), 1);
    EXPECT_EQ(item.Count(), 1); // the redo step its beginning dropped stays dropped
    EXPECT_FALSE(item.CanRedo());
    EXPECT_EQ(int64_t(fs::file_size(item.DataFileName())), end);
    int32_t mode = 0;
    std::string caption;
    ASSERT_TRUE(item.GetUndoCaption(mode, caption));
    EXPECT_EQ(caption, "one");
    EXPECT_FALSE(item.CancelEntry());
    EXPECT_EQ(item.LastError(), UndoError::NoOpenSide);

    // The next step is written at that end, over the cancelled bytes.
    ASSERT_TRUE(step("three", 10, 10));
    EXPECT_EQ(record(1).Undo.Offset, end);
    EXPECT_EQ(replay(true), written[5]);
    EXPECT_EQ(replay(true), written[0]);

    // Cancelling the only step empties the history; a cancelled redo side goes with its step.
    ASSERT_TRUE(item.Purge());
    // With both sides complete and no replay yet, cancel still removes the whole step, and the
    // data file empties.
    ASSERT_TRUE(step("four", 10, 10));
    EXPECT_TRUE(item.CancelEntry());
    EXPECT_FALSE(item.CanUndo());
    EXPECT_EQ(fs::file_size(item.DataFileName()), 0u);
}

// After a replay the step is no longer being written, so cancel fails and the position stays at 1.
TEST_F(UndoItem, AStepCannotBeCancelledOnceReplayed) {
    ASSERT_TRUE(step("one", 10, 10));
    replay(true);
    replay(false);
    EXPECT_FALSE(item.CancelEntry());
    EXPECT_EQ(item.Position(), 1);
}

// A replay that stops half-way leaves the next step's data after the last undoable step, not where reading stopped.
TEST_F(UndoItem, TheWritePositionComesFromTheIndexAfterAPartialReplay) {
    ASSERT_TRUE(step("one", 3000, 3000));
    ASSERT_TRUE(step("two", 5000, 5000));
    Bytes buffer(1024);
    int64_t total = 0, chunk = 0;
    // Only two 1024-byte chunks of step two's undo side are read. The new step still starts at
    // step one's redo end, and the interrupted read then fails with NotReplaying.
    ASSERT_TRUE(item.ReadFirstUndoChunk(buffer, total, chunk));
    ASSERT_TRUE(item.ReadNextUndoChunk(buffer, chunk)); // and no further
    ASSERT_TRUE(step("three", 100, 100));
    EXPECT_EQ(record(1).Undo.Offset, record(0).Redo.end());
    EXPECT_FALSE(item.ReadNextUndoChunk(buffer, chunk));
    EXPECT_EQ(item.LastError(), UndoError::NotReplaying);
    // written[4] and written[5] are step three's sides; step two is gone.
    EXPECT_EQ(replay(true), written[4]);
    EXPECT_EQ(replay(true), written[0]);
    EXPECT_EQ(replay(false), written[1]);
    EXPECT_EQ(replay(false), written[5]);
}

// Appends fill whichever side was begun last, whatever function is called: AppendRedoData still
// fills the undo side here, and AppendUndoData later fills the redo side. An append past the
// declared total fails with BadArguments, and a zero-length append at full size is accepted. A
// second redo side for the same step is refused.
TEST_F(UndoItem, AppendsGoToTheSideBegunLastAndNeverPastItsSize) {
    const Bytes u = stream(100), r = stream(100);
    ASSERT_TRUE(item.BeginUndoEntry(umRangeUndo, "x", u.data(), int64_t(u.size()), 50));
    EXPECT_FALSE(item.AppendUndoData(u.data() + 50, int64_t(u.size())));
    EXPECT_EQ(item.LastError(), UndoError::BadArguments);
    ASSERT_TRUE(item.AppendRedoData(u.data() + 50, int64_t(u.size()) - 50)); // still the undo side
    ASSERT_TRUE(item.BeginRedoEntry(umRangeRedo, r.data(), int64_t(r.size()), 10));
    ASSERT_TRUE(item.AppendUndoData(r.data() + 10, int64_t(r.size()) - 10)); // the redo side now
    EXPECT_TRUE(item.AppendUndoData(r.data(), 0));
    EXPECT_FALSE(item.AppendUndoData(r.data(), 1));
    EXPECT_FALSE(item.BeginRedoEntry(umRangeRedo, r.data(), int64_t(r.size()), 0));
    EXPECT_EQ(item.LastError(), UndoError::NoOpenSide);
    EXPECT_EQ(replay(true), u);
    EXPECT_EQ(replay(false), r);
    EXPECT_FALSE(item.AppendUndoData(r.data(), 1)); // after a replay nothing is being written
    EXPECT_EQ(item.LastError(), UndoError::NoOpenSide);
}

TEST_F(UndoItem, RefusesSidesThatNoReplayCouldRead) {
    const Bytes b = randomBytes(4096, gen);
    struct Case {
        int32_t mode;
        int64_t total, size;
        const void* data;
    };
    // Each case fails with BadArguments and leaves no step. They cover modes 0 and 7, totals off
    // the mode's header size, a negative total, a size above the total or negative, null data with
    // a non-zero size, and an int64 maximum total.
    const std::array<Case, 11> bad{{
        {0, kUndoRangeHeaderSize, 0, nullptr},
        {7, kUndoRangeHeaderSize, 0, nullptr},
        {umFormat, kUndoFormatSize - 1, 0, nullptr},
        {umFormat, kUndoFormatSize + 1, 0, nullptr},
        {umFormatAndData, kUndoFormatAndDataHeaderSize - 1, 0, nullptr},
        {umInPlace, kUndoRangeHeaderSize - 1, 0, nullptr},
        {umRangeReplace, -1, 0, nullptr},
        {umRangeUndo, kUndoRangeHeaderSize, kUndoRangeHeaderSize + 1, b.data()},
        {umRangeUndo, kUndoRangeHeaderSize, -1, b.data()},
        {umRangeUndo, kUndoRangeHeaderSize, 10, nullptr},
        {umRangeUndo, std::numeric_limits<int64_t>::max(), 0, nullptr},
    }};
    for (const Case& c : bad) {
        EXPECT_FALSE(item.BeginUndoEntry(c.mode, "bad", c.data, c.total, c.size)) << c.mode << " " << c.total;
        EXPECT_EQ(item.LastError(), UndoError::BadArguments);
    }
    EXPECT_FALSE(item.CanUndo());
    // With nothing begun, a redo side and an append both fail with NoOpenSide.
    EXPECT_FALSE(item.BeginRedoEntry(umRangeRedo, b.data(), kUndoRangeHeaderSize, 0));
    EXPECT_EQ(item.LastError(), UndoError::NoOpenSide);
    EXPECT_FALSE(item.AppendUndoData(b.data(), 1));
    EXPECT_EQ(item.LastError(), UndoError::NoOpenSide);

    // The smallest well-formed sides of every mode.
    EXPECT_TRUE(item.BeginUndoEntry(umFormat, "f", b.data(), kUndoFormatSize, kUndoFormatSize));
    EXPECT_TRUE(item.BeginRedoEntry(umFormat, b.data(), kUndoFormatSize, kUndoFormatSize));
    // An umFormatAndData side may start with no bytes written; the other lines here write the
    // whole stream at once.
    EXPECT_TRUE(item.BeginUndoEntry(umFormatAndData, "fd", b.data(), kUndoFormatAndDataHeaderSize, 0));
    for (int32_t mode : {umInPlace, umRangeUndo, umRangeRedo, umRangeReplace})
        EXPECT_TRUE(item.BeginUndoEntry(mode, "r", b.data(), kUndoRangeHeaderSize, kUndoRangeHeaderSize));
}

// umFormat must be exactly kUndoFormatSize, umFormatAndData at least its header, and each range
// mode at least kUndoRangeHeaderSize. Modes 0 and 7 are rejected even at 1000 bytes.
TEST(UndoStreamSizes, FollowTheContractHeaders) {
    EXPECT_TRUE(IsValidUndoStream(umFormat, kUndoFormatSize));
    EXPECT_FALSE(IsValidUndoStream(umFormat, kUndoFormatSize + 1));
    EXPECT_TRUE(IsValidUndoStream(umFormatAndData, kUndoFormatAndDataHeaderSize));
    EXPECT_TRUE(IsValidUndoStream(umFormatAndData, kUndoFormatAndDataHeaderSize + 1000));
    EXPECT_FALSE(IsValidUndoStream(umFormatAndData, kUndoFormatAndDataHeaderSize - 1));
    for (int32_t mode : {umInPlace, umRangeUndo, umRangeRedo, umRangeReplace}) {
        EXPECT_TRUE(IsValidUndoStream(mode, kUndoRangeHeaderSize));
        EXPECT_FALSE(IsValidUndoStream(mode, kUndoRangeHeaderSize - 1));
    }
    EXPECT_FALSE(IsValidUndoStream(0, 1000));
    EXPECT_FALSE(IsValidUndoStream(7, 1000));
}

// A paste after a cut: its redo side repeats the bytes the cut's undo side holds. Fed in pieces, they are compared
// with that copy and kept as a reference to it; the stream replays exactly as fed, and damage to the one copy stops
// every side that uses it.
TEST_F(UndoItem, RepeatedBytesAreKeptOnceAndReplayAsFed) {
    // With header h, the cut's undo takes [0, h+5000) and its header-only redo [h+5000, 2h+5000).
    // The paste's undo takes [2h+5000, 3h+5000), and its redo header follows. The 5000 bytes
    // arrive as seven 700-byte pieces and one of 100, match the cut's data at offset h, and are
    // kept as a reference, so the file ends at 4h+5000.
    constexpr int64_t kHeader = kUndoRangeHeaderSize;
    ASSERT_TRUE(step("cut", 5000, 0));
    const Bytes cut(written[0].begin() + kHeader, written[0].end());
    ASSERT_TRUE(beginUndo("paste", 0));
    Bytes redo = randomBytes(size_t(kHeader), gen);
    ASSERT_TRUE(item.BeginRedoEntry(umRangeRedo, redo.data(), kHeader + 5000, kHeader));
    for (size_t at = 0; at < cut.size(); at += 700)
        ASSERT_TRUE(item.AppendRepeatedData(cut.data() + at, int64_t(std::min<size_t>(700, cut.size() - at))));
    redo.insert(redo.end(), cut.begin(), cut.end());

    const UndoStepRecord r = record(1);
    EXPECT_EQ(r.Redo.SharedLength, 5000);
    EXPECT_EQ(r.Redo.SharedAt, record(0).Undo.Offset + kHeader);
    EXPECT_EQ(r.Redo.Written, kHeader + 5000);
    EXPECT_EQ(fs::file_size(item.DataFileName()), size_t(4 * kHeader + 5000)); // the 5000 bytes once
    EXPECT_EQ(replay(true), written[2]);
    EXPECT_EQ(replay(false), redo);
    // Buffers of 64 and 100000 bytes give the same bytes, so chunk boundaries inside or around the
    // shared part make no difference.
    EXPECT_EQ(replay(true, 64), written[2]);
    EXPECT_EQ(replay(false, 100000), redo);

    // The next step goes after the step's own bytes.
    ASSERT_TRUE(step("next", 10, 0));
    // The next step follows the bytes the paste wrote itself, not the 5000 it refers to.
    EXPECT_EQ(record(2).Undo.Offset, 4 * kHeader + 5000);
    ASSERT_FALSE(replay(true).empty());

    // Flipping the byte 4321 into the shared copy breaks both sides that use it, the paste's redo
    // and the cut's undo, while the paste's undo still replays.
    flipByte(item.DataFileName(), r.Redo.SharedAt + 4321);
    EXPECT_EQ(replay(true), written[2]); // the paste's undo side has no shared bytes
    EXPECT_TRUE(replay(false).empty());
    EXPECT_EQ(item.LastError(), UndoError::DataDamaged);
    EXPECT_TRUE(replay(true).empty()); // nor does the cut's own copy replay
    EXPECT_EQ(item.LastError(), UndoError::DataDamaged);
}

// Bytes that stop repeating the copy (from a middle piece on, or bytes of plain appends after them) are written out
// whole, the part that matched copied from where it was kept; pieces with no copy before them are written at once.
TEST_F(UndoItem, RepeatedBytesThatDifferAreWrittenOut) {
    constexpr int64_t kHeader = kUndoRangeHeaderSize;
    ASSERT_TRUE(step("cut", 5000, 0));
    const Bytes cut(written[0].begin() + kHeader, written[0].end());
    struct Case {
        const char* what;
        int64_t changedAt; // -1: nothing changed
        bool plainLast;    // the last piece through AppendRedoData
        int64_t length;    // of the data after the header
    } cases[] = {
        {"a byte of the fourth piece", 2500, false, 5000},
        {"the last byte", 4999, false, 5000},
        {"a plain append after repeated ones", -1, true, 5000},
        {"shorter than the copy: its end", -1, false, 3000},
        {"longer than the copy", -1, false, 6000},
    };
    // Cases run one after another in the same item, each pasting after the cut again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shorter case keeps the first 3000 bytes of the cut. In the longer case, resize pads
        // past the cut's 5000 bytes with 0x5A up to 6000.
        Bytes data = c.length == 3000 ? Bytes(cut.begin(), cut.begin() + 3000) : cut; // 3000: no match at the end
        data.resize(size_t(c.length), 0x5A);
        // Offset 2500 falls in the fourth 700-byte piece (2100..2799); 4999 is the last byte of
        // the eighth piece.
        if (c.changedAt >= 0) data[size_t(c.changedAt)] ^= 0x01;
        ASSERT_TRUE(beginUndo("paste", 0));
        Bytes redo = randomBytes(size_t(kHeader), gen);
        ASSERT_TRUE(item.BeginRedoEntry(umRangeRedo, redo.data(), kHeader + c.length, kHeader));
        for (size_t at = 0; at < data.size(); at += 700) {
            const int64_t n = int64_t(std::min<size_t>(700, data.size() - at));
            // last marks the final piece, e.g. the 100 bytes at 4900 of 5000, or the 200 at 2800
            // of 3000.
            const bool last = at + 700 >= data.size();
            ASSERT_TRUE(c.plainLast && last ? item.AppendRedoData(data.data() + at, n)
                                            : item.AppendRepeatedData(data.data() + at, n));
        }
        redo.insert(redo.end(), data.begin(), data.end());
        // The paste just written is the step before the current position.
        const UndoStepRecord r = record(item.Position() - 1);
        // No case keeps a reference: SharedLength and SharedAt stay 0, and the data file holds the
        // whole redo stream after its header.
        EXPECT_EQ(r.Redo.SharedLength, 0);
        EXPECT_EQ(r.Redo.SharedAt, 0);
        EXPECT_EQ(fs::file_size(item.DataFileName()), size_t(r.Redo.Offset + kHeader + c.length));
        EXPECT_EQ(replay(true), written.back());
        EXPECT_EQ(replay(false), redo);
        ASSERT_EQ(replay(true), written.back()); // back to the cut: the next case pastes after it again
    }
}

} // namespace
