// The editing commands one by one on both document kinds, through the program's own clipboard: resulting bytes,
// selection and view, the step each records (caption, modes, stream sizes), and the edge cases of the commands.

#include "EditTestSupport.h"
#include "MixSample.h"
#include "TInternalClipboard.h"
#include "WaveFormat.h"

using velmor::MixSample;
namespace platform = velmor::platform;

namespace velmor::edittest {
namespace {

using Clip = EditClipOf<TInternalClipboard>;

// Runs the commands through the real internal clipboard, wrapped as an EditClip, in place of the
// fixture's TestClip.
class Editing : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        board = std::make_unique<TInternalClipboard>(prompts);
        board->SetTempDir(tmp());
        board->SetThreshold(4);
        current = std::make_unique<Clip>(*board);
    }
    // The wrapper goes before the clipboard it refers to, and both go before the base teardown
    // closes the undo items and frees the documents.
    void TearDown() override {
        current.reset();
        board.reset();
        EditFixture::TearDown();
    }
    // Same as editor(), but the commands reach the internal clipboard through its wrapper.
    TWaveEditor edit(TWaveObject& doc, bool enableUndo = true) {
        return TWaveEditor(doc, *undo, prompts, current.get(), enableUndo);
    }
    // Fills the clipboard from memory in a chosen format without touching any document, so a
    // format that differs from the document's can be tested.
    void fillClip(const Bytes& bytes, const TWaveFormatRecord& format) {
        ASSERT_TRUE(board->CopyFromMemory(format, bytes.data(), 0, int64_t(bytes.size())));
    }
    // The last applied step sits at Position() - 1; it supplies the caption, modes and side
    // lengths to check.
    UndoStepRecord lastStep(const TWaveObject& doc) {
        UndoStepRecord r;
        TUndoItem* item = undo->Item(doc.FWaveIndex);
        EXPECT_TRUE(item->ReadStep(item->Position() - 1, r));
        return r;
    }

    const TWaveFormatRecord mono8 = MakeWaveFormat(8000, 1, 8);
    std::unique_ptr<TInternalClipboard> board;
    std::unique_ptr<Clip> current;
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + long(from), b.begin() + long(to)); }

// Worked cases over 40000 bytes with a 5000-byte clip. TrimLeft of 10000..30000 stores the 10000
// bytes before the selection, and the kept bytes become 0..20000. PasteShrinks replaces 30000
// bytes with 5000, leaving 15000; the selection keeps its start 2000 and is cut to 15000 at the
// end. PasteMix at cursor 7000 overwrites 5000 bytes in place, so both sides hold 5000.
struct CommandCase {
    const char* name;
    bool (TWaveEditor::*command)();
    int64_t selStart, selEnd;
    const char* caption;
    int32_t undoMode, redoMode;
    int64_t undoBytes, redoBytes;   // data in each side, after the header
    int64_t newSelStart, newSelEnd; // selection the command leaves (a paste keeps the length, within the data)
};

// 40000 bytes of data, a clip of 5000 bytes.
const CommandCase kCommands[] = {
    {"Cut", &TWaveEditor::Cut, 10000, 30000, "剪切", umRangeUndo, umRangeRedo, 20000, 0, 10000, 10000},
    {"Delete", &TWaveEditor::Delete, 10000, 30000, "删除", umRangeUndo, umRangeRedo, 20000, 0, 10000, 10000},
    {"TrimLeft", &TWaveEditor::TrimLeft, 10000, 30000, "删左", umRangeUndo, umRangeRedo, 10000, 0, 0, 20000},
    {"TrimRight", &TWaveEditor::TrimRight, 10000, 30000, "删右", umRangeUndo, umRangeRedo, 10000, 0, 10000, 30000},
    {"PasteGrows", &TWaveEditor::Paste, 20000, 21000, "粘贴", umRangeUndo, umRangeRedo, 1000, 5000, 20000, 21000},
    {"PasteShrinks", &TWaveEditor::Paste, 2000, 32000, "粘贴", umRangeUndo, umRangeRedo, 30000, 5000, 2000, 15000},
    {"PasteMix", &TWaveEditor::PasteMix, 7000, 7000, "混合粘贴", umInPlace, umInPlace, 5000, 5000, 7000, 7000},
};

// Each command runs on a memory and a file document from the same bytes, and the two results must
// match.
TEST_F(Editing, EachCommandRecordsItsStepAndGivesTheSameBytesOnBothDocumentKinds) {
    std::mt19937 gen(5);
    const Bytes original = randomBytes(40000, gen), clipBytes = randomBytes(5000, gen);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        Bytes results[2];
        for (bool inFile : {false, true}) {
            // The clip is refilled every time because Cut replaces its contents.
            fillClip(clipBytes, mono8);
            TWaveObject& doc = open(original, mono8, inFile);
            WaveObjectView(&doc).SetView({});
            select(doc, c.selStart, c.selEnd);
            ASSERT_TRUE((edit(doc).*c.command)());
            EXPECT_FALSE(doc.FSaved);
            EXPECT_EQ(doc.FRegion.SelStart, c.newSelStart);
            EXPECT_EQ(doc.FRegion.SelEnd, c.newSelEnd);
            const UndoStepRecord step = lastStep(doc);
            EXPECT_EQ(step.Caption, c.caption);
            EXPECT_EQ(step.Undo.Mode, c.undoMode);
            EXPECT_EQ(step.Redo.Mode, c.redoMode);
            // Each side's length is the range header plus that side's data.
            EXPECT_EQ(step.Undo.Length, kUndoRangeHeaderSize + c.undoBytes);
            EXPECT_EQ(step.Redo.Length, kUndoRangeHeaderSize + c.redoBytes);
            results[inFile] = contents(doc);
            ASSERT_TRUE(edit(doc).Undo());
            EXPECT_EQ(contents(doc), original);
            EXPECT_EQ(doc.FRegion.SelStart, c.selStart);
            EXPECT_EQ(doc.FRegion.SelEnd, c.selEnd);
            ASSERT_TRUE(edit(doc).Redo());
            EXPECT_EQ(contents(doc), results[inFile]);
        }
        EXPECT_EQ(results[0], results[1]);
    }
    const size_t s = 10000, e = 30000;
    // A spot check of the bytes themselves.
    TWaveObject& doc = open(original, mono8, true);
    select(doc, s, e);
    // A cut of 10000..30000 leaves the first 10000 bytes followed by the last 10000.
    ASSERT_TRUE(edit(doc).Cut());
    EXPECT_EQ(contents(doc), concat({slice(original, 0, s), slice(original, e, original.size())}));
    EXPECT_TRUE(prompts.asked().empty());
}

// A paste of what the cut before it took away: the store keeps those bytes once. A clip that differs from them,
// even in its last byte, is written out in full. Either way undo and redo give back each state exactly.
TEST_F(Editing, APasteOfWhatTheCutBeforeTookIsStoredOnce) {
    std::mt19937 gen(41);
    const Bytes original = randomBytes(300000, gen); // several of the editor's pieces
    const int64_t cutLength = 200000;
    for (bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "file" : "memory");
        TWaveObject& doc = open(original, mono8, inFile);
        TUndoItem& item = *undo->Item(doc.FWaveIndex);
        select(doc, 10000, 10000 + cutLength);
        ASSERT_TRUE(edit(doc).Cut());
        const Bytes afterCut = contents(doc);
        // The store's data file size after the cut, the baseline for the paste that follows.
        const int64_t stored = platform::FileSizeOf(item.DataFileName());
        select(doc, 50000, 50000);
        ASSERT_TRUE(edit(doc).Paste());
        const Bytes afterPaste = contents(doc);
        EXPECT_EQ(afterPaste, concat({slice(afterCut, 0, 50000), slice(original, 10000, 10000 + cutLength),
                                      slice(afterCut, 50000, afterCut.size())}));
        // The redo side refers to the 200000 bytes the cut's undo side already holds, instead of
        // writing them again.
        EXPECT_EQ(lastStep(doc).Redo.SharedLength, cutLength);
        // The paste at a cursor adds only two headers: its undo side has no data and its redo data
        // is shared.
        EXPECT_EQ(platform::FileSizeOf(item.DataFileName()), stored + 2 * kUndoRangeHeaderSize); // headers only
        // Two undos go back through the paste and then the cut.
        for (const Bytes* state : {&afterCut, &original}) {
            ASSERT_TRUE(edit(doc).Undo());
            EXPECT_EQ(contents(doc), *state);
        }
        for (const Bytes* state : {&afterCut, &afterPaste}) {
            ASSERT_TRUE(edit(doc).Redo());
            EXPECT_EQ(contents(doc), *state);
        }

        // Cut the same length again, then paste other bytes of that length: the last byte differs.
        select(doc, 20000, 20000 + cutLength);
        ASSERT_TRUE(edit(doc).Cut());
        const Bytes afterSecondCut = contents(doc);
        // other is exactly what the second cut took, with the lowest bit of its last byte flipped,
        // so only that byte differs.
        Bytes other = slice(afterPaste, 20000, 20000 + cutLength);
        other.back() ^= 0x01;
        fillClip(other, mono8);
        const int64_t before = platform::FileSizeOf(item.DataFileName());
        select(doc, 20000, 20000);
        ASSERT_TRUE(edit(doc).Paste());
        const Bytes afterOtherPaste = contents(doc);
        EXPECT_EQ(afterOtherPaste, concat({slice(afterPaste, 0, 20000), other,
                                           slice(afterPaste, 20000 + cutLength, afterPaste.size())}));
        EXPECT_EQ(lastStep(doc).Redo.SharedLength, 0);
        // This time all 200000 bytes are written, plus the two headers.
        EXPECT_EQ(platform::FileSizeOf(item.DataFileName()), before + 2 * kUndoRangeHeaderSize + cutLength);
        ASSERT_TRUE(edit(doc).Undo());
        EXPECT_EQ(contents(doc), afterSecondCut);
        ASSERT_TRUE(edit(doc).Redo());
        EXPECT_EQ(contents(doc), afterOtherPaste);
        // Four undos walk the whole history back to the opened bytes.
        for (const Bytes* state : {&afterSecondCut, &afterPaste, &afterCut, &original}) {
            ASSERT_TRUE(edit(doc).Undo());
            EXPECT_EQ(contents(doc), *state);
        }
    }
}

// Documents in memory longer than the editor's pieces (a megabyte): the data moves, the clip fills and the undo side
// is written piece by piece, with the same bytes and history as at once, both ways of moving.
TEST_F(Editing, LongEditsInMemoryGiveTheBytesAndHistoryOfAFileDocument) {
    std::mt19937 gen(45);
    // 3500000 bytes: the cut takes 1600000, and the paste at 250000 lies before the gap the cut
    // left.
    const Bytes original = randomBytes(3500000, gen);
    const int64_t cutStart = 500000, cutEnd = 2100000, pasteAt = 250000;
    Bytes results[2][2];
    for (bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "file" : "memory");
        TWaveObject& doc = open(original, mono8, inFile);
        select(doc, cutStart, cutEnd);
        ASSERT_TRUE(edit(doc).Cut());
        results[inFile][0] = contents(doc);
        select(doc, pasteAt, pasteAt);
        ASSERT_TRUE(edit(doc).Paste()); // grows: the tail moves towards the end
        results[inFile][1] = contents(doc);
        EXPECT_EQ(lastStep(doc).Redo.SharedLength, cutEnd - cutStart) << "kept once across the pieces";
        ASSERT_TRUE(edit(doc).Undo());
        EXPECT_EQ(contents(doc), results[inFile][0]);
        ASSERT_TRUE(edit(doc).Undo());
        EXPECT_EQ(contents(doc), original);
    }
    // The expected bytes are built from the original, independently of either document kind.
    const Bytes afterCut = concat({slice(original, 0, cutStart), slice(original, cutEnd, original.size())});
    EXPECT_EQ(results[0][0], afterCut);
    EXPECT_EQ(results[0][1], concat({slice(afterCut, 0, pasteAt), slice(original, cutStart, cutEnd),
                                     slice(afterCut, pasteAt, afterCut.size())}));
    EXPECT_EQ(results[0][0], results[1][0]);
    EXPECT_EQ(results[0][1], results[1][1]);
}

TEST_F(Editing, CutOfTheWholeDocumentAndUndoBringBackDataSelectionAndView) {
    std::mt19937 gen(6);
    const Bytes original = randomBytes(30000, gen);
    for (bool inFile : {false, true}) {
        TWaveObject& doc = open(original, mono8, inFile);
        WaveObjectView(&doc).SelectAll();
        const TWaveViewRecord view = doc.FView;
        ASSERT_TRUE(edit(doc).Cut());
        // Cutting everything leaves empty data, a cursor at 0 and an empty view.
        EXPECT_EQ(doc.FDataLength, 0);
        EXPECT_TRUE(contents(doc).empty());
        EXPECT_EQ(doc.FRegion.SelStart, 0u);
        EXPECT_EQ(doc.FRegion.SelEnd, 0u);
        EXPECT_EQ(doc.FView.ViewLength, 0u);
        ASSERT_TRUE(edit(doc).Undo());
        EXPECT_EQ(contents(doc), original);
        EXPECT_EQ(doc.FRegion.SelStart, 0u);
        EXPECT_EQ(doc.FRegion.SelEnd, 30000u);
        // Undo brings back the view bounds recorded before the cut.
        EXPECT_EQ(doc.FView.ViewStart, view.ViewStart);
        EXPECT_EQ(doc.FView.ViewEnd, view.ViewEnd);
        // The view points at the data as it is now, not where the recorded view said.
        if (inFile) {
            EXPECT_EQ(doc.FView.ViewData, doc.FData);
        } else {
            EXPECT_EQ(doc.FView.ViewData, doc.FData + doc.FView.ViewStart);
        }
    }
    // On failure the prompt texts are printed to show what was asked.
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join("\n").toStdString();
}

TEST_F(Editing, PasteOfAClipInAnotherFormatIsRefusedAndChangesNothing) {
    std::mt19937 gen(7);
    const Bytes original = randomBytes(20000, gen);
    TWaveObject& doc = open(original, mono8, true);
    select(doc, 100, 200);
    TWaveFormatRecord odd = mono8;
    odd.AvgBytesPerSec += 1; // one field is enough
    // Both a different channel layout and a single changed field must be refused.
    for (const TWaveFormatRecord& f : {MakeWaveFormat(8000, 2, 16), odd}) {
        fillClip(randomBytes(400, gen), f);
        prompts.clear();
        EXPECT_FALSE(edit(doc).Paste());
        // One error prompt is shown, and its text and caption are checked.
        EXPECT_EQ(prompts.texts().value(0), "剪贴板数据格式与当前文件格式不符，请先进行转换。");
        EXPECT_EQ(prompts.asked()[0].request.caption, "错误");
    }
    EXPECT_EQ(contents(doc), original);
    // The refusal leaves the saved flag alone and records no step.
    EXPECT_TRUE(doc.FSaved);
    EXPECT_FALSE(undo->CanUndo(doc.FWaveIndex));
}

TEST_F(Editing, PasteMixWorksAtACursorOnlyAndStopsAtTheEnd) {
    std::mt19937 gen(8);
    const Bytes original = randomBytes(20000, gen), clipBytes = randomBytes(300, gen);
    fillClip(clipBytes, mono8);
    for (bool inFile : {false, true}) {
        TWaveObject& doc = open(original, mono8, inFile);
        // A one-byte selection is not a cursor, so PasteMix fails and records nothing.
        select(doc, 100, 101);
        EXPECT_FALSE(edit(doc).PasteMix());
        EXPECT_FALSE(undo->CanUndo(doc.FWaveIndex));
        select(doc, 19990, 19990);
        ASSERT_TRUE(edit(doc).PasteMix());
        Bytes expected = original;
        // The cursor at 19990 leaves 10 bytes, so only the first 10 of the 300 clip bytes are
        // mixed, and the undo side holds those 10.
        MixSample(clipBytes.data(), expected.data() + 19990, 10, 8, false);
        EXPECT_EQ(contents(doc), expected);
        EXPECT_EQ(lastStep(doc).Undo.Length, kUndoRangeHeaderSize + 10);
    }
}

TEST_F(Editing, CommandsThatFindNothingToDoRecordNothing) {
    std::mt19937 gen(9);
    const Bytes original = randomBytes(20000, gen);
    TWaveObject& doc = open(original, mono8, false);
    // TrimLeft with a start of 0 and TrimRight with an end at the data length 20000 both find
    // nothing to remove.
    select(doc, 0, 500);
    EXPECT_FALSE(edit(doc).TrimLeft());
    select(doc, 500, 20000);
    EXPECT_FALSE(edit(doc).TrimRight());
    // The refused trim leaves the selection as it was.
    EXPECT_EQ(doc.FRegion.SelStart, 500u);
    select(doc, 700, 700);
    EXPECT_FALSE(edit(doc).Cut());
    EXPECT_FALSE(edit(doc).Delete());
    EXPECT_TRUE(edit(doc).Copy()); // nothing selected: nothing copied, and that is no failure
    EXPECT_FALSE(board->HasData);
    // The clipboard is still empty because the copy at a cursor did not fill it.
    EXPECT_FALSE(edit(doc).Paste()); // empty clip
    EXPECT_EQ(contents(doc), original);
    EXPECT_FALSE(undo->CanUndo(doc.FWaveIndex));
    EXPECT_TRUE(doc.FSaved);
}

TEST_F(Editing, WhilePlayingNothingChanges) {
    std::mt19937 gen(10);
    const Bytes original = randomBytes(20000, gen);
    TWaveObject& doc = open(original, mono8, false);
    select(doc, 100, 900);
    ASSERT_TRUE(edit(doc).Delete());
    doc.FPlaying = true;
    select(doc, 100, 900);
    // While playing, Copy reports success but puts nothing on the clipboard.
    EXPECT_TRUE(edit(doc).Copy());
    EXPECT_FALSE(board->HasData);
    fillClip(randomBytes(10, gen), mono8);
    for (auto command : {&TWaveEditor::Cut, &TWaveEditor::Delete, &TWaveEditor::TrimLeft, &TWaveEditor::TrimRight,
                         &TWaveEditor::Paste, &TWaveEditor::Undo})
        EXPECT_FALSE((edit(doc).*command)());
    doc.FPlaying = false;
    // Position 1 shows that the refused commands added no step and that Undo did not move back.
    EXPECT_EQ(undo->Item(doc.FWaveIndex)->Position(), 1);
}

TEST_F(Editing, UndoSwitchedOffOrDeclinedEmptiesTheHistory) {
    std::mt19937 gen(11);
    const Bytes original = randomBytes(20000, gen);
    TWaveObject& doc = open(original, mono8, true);
    select(doc, 0, 100);
    ASSERT_TRUE(edit(doc).Cut());
    select(doc, 0, 100);
    // With undo switched off the cut still happens, but the whole history is dropped, including
    // the first cut; 200 bytes are gone.
    ASSERT_TRUE(edit(doc, false).Cut());
    EXPECT_FALSE(undo->CanUndo(doc.FWaveIndex));
    EXPECT_EQ(contents(doc), slice(original, 200, 20000));

    // A step at the warning size asks first; No records nothing and drops the history.
    select(doc, 0, 100);
    ASSERT_TRUE(edit(doc).Delete());
    UndoWarningSettings settings;
    settings.URDataSizeWarning = 1; // KB
    undo->SetWarningSettings(settings);
    // The scripted prompt answers No to the size warning.
    prompts.answerNoMore(PromptAnswer::No, false);
    select(doc, 0, 2000);
    // The delete still goes ahead: 100 + 100 + 100 + 2000 = 2300 bytes have now been removed from
    // the front.
    ASSERT_TRUE(edit(doc).Delete());
    EXPECT_EQ(prompts.asked().back().request.caption, "提醒");
    // Answering No records this step and also drops the delete before it.
    EXPECT_FALSE(undo->CanUndo(doc.FWaveIndex));
    EXPECT_EQ(contents(doc), slice(original, 2300, 20000));
}

TEST_F(Editing, CopyToNewFillsANewDocumentThroughAClipOfItsOwn) {
    std::mt19937 gen(12);
    const Bytes original = randomBytes(50000, gen), kept = randomBytes(64, gen);
    fillClip(kept, mono8);
    TWaveObject& doc = open(original, mono8, true);
    int made = 0;
    // Each call builds a new internal clipboard owned by its wrapper, separate from board.
    auto makeClip = [&]() -> std::unique_ptr<EditClip> {
        auto clip = std::make_unique<TInternalClipboard>(prompts);
        clip->SetTempDir(tmp());
        clip->SetThreshold(4);
        return std::make_unique<Clip>(std::move(clip));
    };
    // Counts its calls and opens an empty memory document in 44100 Hz 16-bit stereo, so the test
    // can see that the copy gives it mono8.
    auto newDocument = [&]() -> TWaveObject* {
        ++made;
        return &open({}, MakeWaveFormat(44100, 2, 16), false);
    };
    select(doc, 300, 300);
    // A cursor copies nothing and opens no document, yet still reports success.
    EXPECT_TRUE(edit(doc).CopyToNew(makeClip, newDocument));
    EXPECT_EQ(made, 0);

    select(doc, 1000, 41000);
    ASSERT_TRUE(edit(doc).CopyToNew(makeClip, newDocument));
    ASSERT_EQ(made, 1);
    // The newest fixture document is the one newDocument opened.
    TWaveObject& fresh = *docs.back();
    EXPECT_EQ(contents(fresh), slice(original, 1000, 41000));
    EXPECT_EQ(std::memcmp(&fresh.FFormat, &mono8, sizeof mono8), 0);
    // The new document's fill is recorded as a step that can be undone.
    EXPECT_TRUE(undo->CanUndo(fresh.FWaveIndex));
    EXPECT_EQ(lastStep(fresh).Caption, "粘贴");
    // The current clip and the source stay as they were; the temporary clip's file is gone.
    EXPECT_EQ(board->GetDataSize(), 64);
    EXPECT_EQ(contents(doc), original);
    int clipFiles = 0;
    for (auto& e : fs::directory_iterator(tmp())) clipFiles += e.path().filename().string().rfind("QZ_", 0) == 0;
    EXPECT_EQ(clipFiles, 1); // the source document's data file
}

} // namespace
} // namespace velmor::edittest
