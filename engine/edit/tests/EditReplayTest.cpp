// Replay of the steps plug-ins write through the host services, for every undo mode, and of steps that do not fit
// the document: those are refused before anything changes, and the history that no longer matches goes.

#include "EditTestSupport.h"
#include "WaveFormat.h"

#include <cstring>

namespace platform = velmor::platform;

namespace velmor::edittest {
namespace {

// Writes steps straight into the undo store, as a plug-in does, then changes the document's bytes
// itself without going through the editor.
class Replay : public EditFixture {
protected:
    // One side as a plug-in writes it: header (region to restore, view with a pointer of its own, region to
    // replace, and for the format-and-data mode the format), then the data.
    static Bytes side(const TWaveRegionRecord& restore, const TWaveViewRecord& view, const TWaveRegionRecord& replace,
                      const Bytes& data, const TWaveFormatRecord* format = nullptr) {
        // The format-and-data header is the range header followed by a format record, stored at
        // offset kUndoRangeHeaderSize.
        Bytes out(size_t(format ? kUndoFormatAndDataHeaderSize : kUndoRangeHeaderSize));
        TWaveViewRecord stale = view;
        stale.ViewData = reinterpret_cast<void*>(0x1234);
        // Restore region, view and replace region are packed back to back at offsets 0, sizeof
        // restore and sizeof restore + sizeof view.
        std::memcpy(out.data(), &restore, sizeof restore);
        std::memcpy(out.data() + sizeof restore, &stale, sizeof stale);
        std::memcpy(out.data() + sizeof restore + sizeof stale, &replace, sizeof replace);
        if (format) std::memcpy(out.data() + kUndoRangeHeaderSize, format, sizeof *format);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    // Records one step: first the undo entry is begun and its bytes are appended, then the redo
    // entry is handled the same way; every call must succeed.
    void writeStep(const TWaveObject& doc, int32_t undoMode, const Bytes& undoSide, int32_t redoMode,
                   const Bytes& redoSide) {
        const int32_t i = doc.FWaveIndex;
        ASSERT_TRUE(undo->BeginUndoEntry(i, undoMode, "插件", undoSide.data(), int64_t(undoSide.size()), 0));
        ASSERT_TRUE(undo->AppendUndoData(i, undoSide.data(), int64_t(undoSide.size())));
        ASSERT_TRUE(undo->BeginRedoEntry(i, redoMode, redoSide.data(), int64_t(redoSide.size()), 0));
        ASSERT_TRUE(undo->AppendRedoData(i, redoSide.data(), int64_t(redoSide.size())));
    }
    // SelLength is derived as e - s, so region(1000, 1500) has length 500.
    static TWaveRegionRecord region(int64_t s, int64_t e) {
        TWaveRegionRecord r{};
        r.SelStart = uint32_t(s);
        r.SelEnd = uint32_t(e);
        r.SelLength = uint32_t(e - s);
        return r;
    }
    // Swaps in new bytes outside the editor and records nothing. A memory document gets a fresh
    // buffer whose size equals the data length, which contents() checks. A data file is resized
    // and rewritten, with both lengths set to the new size.
    static void setData(TWaveObject& doc, const Bytes& bytes) {
        if (doc.FInMemory) {
            std::free(doc.FData);
            doc.FData = static_cast<uint8_t*>(std::malloc(bytes.size()));
            std::memcpy(doc.FData, bytes.data(), bytes.size());
            doc.FDataLength = doc.FBufferSize = int64_t(bytes.size());
            return;
        }
        platform::File f;
        ASSERT_TRUE(f.open(doc.FDataFileName, platform::File::Mode::ReadWrite));
        ASSERT_TRUE(f.resize(int64_t(bytes.size())) && f.writeAt(0, bytes.data(), int64_t(bytes.size())));
        doc.FDataLength = doc.FDataFileSize = int64_t(bytes.size());
    }
    const TWaveFormatRecord mono8 = MakeWaveFormat(8000, 1, 8);
    const TWaveFormatRecord stereo16 = MakeWaveFormat(8000, 2, 16);
};

TEST_F(Replay, StepsOfPlugInsReplayInEveryMode) {
    std::mt19937 gen(21);
    const Bytes before = randomBytes(30000, gen);
    for (bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "file" : "memory");
        ASSERT_TRUE(undo->SetBufferSize(1));
        TWaveObject& doc = open(before, mono8, inFile);
        WaveObjectView(&doc).SetSelection(1000, 3000);
        const TWaveRegionRecord sel = doc.FRegion;
        const TWaveViewRecord view = doc.FView;

        // In place (an effect over the selection).
        Bytes processed = before;
        // The in-place effect inverts every byte of the 2000-byte selection.
        for (int64_t k = 1000; k < 3000; ++k) processed[size_t(k)] ^= 0xFF;
        writeStep(doc, umInPlace, side(sel, view, sel, Bytes(before.begin() + 1000, before.begin() + 3000)), umInPlace,
                  side(sel, view, sel, Bytes(processed.begin() + 1000, processed.begin() + 3000)));
        setData(doc, processed);
        // Range replaced by one of another length (silence removal): 2000 bytes became 500.
        Bytes shorter(processed.begin(), processed.begin() + 1000);
        const Bytes middle = randomBytes(500, gen);
        shorter.insert(shorter.end(), middle.begin(), middle.end());
        shorter.insert(shorter.end(), processed.begin() + 3000, processed.end());
        // Undo restores the 2000 old bytes over 1000..1500; redo puts the 500 new bytes over
        // 1000..3000. The data goes from 30000 to 28500 bytes.
        writeStep(doc, umRangeReplace,
                  side(sel, view, region(1000, 1500), Bytes(processed.begin() + 1000, processed.begin() + 3000)),
                  umRangeReplace, side(region(1000, 1500), view, sel, middle));
        setData(doc, shorter);
        // Format and data (a conversion to 16-bit stereo: a quarter of the frames, same bytes).
        const Bytes converted = randomBytes(shorter.size() / 4 * 4, gen);
        writeStep(doc, umFormatAndData, side(region(0, 0), view, region(0, 0), shorter, &mono8), umFormatAndData,
                  side(region(0, 0), view, region(0, 0), converted, &stereo16));
        setData(doc, converted);
        WaveObjectView(&doc).SetFormat(stereo16);
        // Format only.
        writeStep(doc, umFormat,
                  Bytes(reinterpret_cast<const unsigned char*>(&stereo16),
                        reinterpret_cast<const unsigned char*>(&stereo16) + sizeof stereo16),
                  umFormat,
                  Bytes(reinterpret_cast<const unsigned char*>(&mono8),
                        reinterpret_cast<const unsigned char*>(&mono8) + sizeof mono8));
        // After this the document reports mono8 again, over bytes that were written as stereo16.
        WaveObjectView(&doc).SetFormat(mono8);
        const Bytes after = contents(doc);

        doc.FSaved = true;
        ASSERT_TRUE(editor(doc).Undo()); // format
        // Undoing the format step restores stereo16: BlockAlign 4 is 2 channels of 2 bytes, and
        // the vertical range follows the 16-bit samples.
        EXPECT_EQ(doc.FFormat.BlockAlign, 4u);
        EXPECT_EQ(doc.FView.VerticalRange, 32767.0);
        EXPECT_FALSE(doc.FSaved);
        ASSERT_TRUE(editor(doc).Undo()); // format and data
        EXPECT_EQ(contents(doc), shorter);
        EXPECT_EQ(std::memcmp(&doc.FFormat, &mono8, sizeof mono8), 0);
        doc.FSaved = true;
        ASSERT_TRUE(editor(doc).Undo()); // range replace
        EXPECT_EQ(contents(doc), processed);
        EXPECT_TRUE(doc.FSaved);         // data replay leaves the saved flag alone
        ASSERT_TRUE(editor(doc).Undo()); // in place
        EXPECT_EQ(contents(doc), before);
        EXPECT_EQ(doc.FRegion.SelStart, 1000u);
        EXPECT_EQ(doc.FRegion.SelEnd, 3000u);
        // The marker pointer from the header does not survive: a file document's view points at
        // FData itself, a memory document's view at FData offset by ViewStart.
        EXPECT_NE(doc.FView.ViewData, reinterpret_cast<void*>(0x1234));
        EXPECT_EQ(doc.FView.ViewData, inFile ? static_cast<void*>(doc.FData) : doc.FData + doc.FView.ViewStart);

        // Four redos replay in place, range replace, format and data, and then format, reaching
        // the bytes and format that were there before the undos.
        for (int k = 0; k < 4; ++k) ASSERT_TRUE(editor(doc).Redo());
        EXPECT_EQ(contents(doc), after);
        EXPECT_EQ(std::memcmp(&doc.FFormat, &mono8, sizeof mono8), 0);
    }
}

TEST_F(Replay, AStepThatDoesNotFitTheDocumentIsRefusedAndTheHistoryGoes) {
    std::mt19937 gen(22);
    const Bytes original = randomBytes(8000, gen);
    const Bytes filler = randomBytes(100, gen);
    // Each case is a step whose replace region or data cannot be applied to the 8000-byte
    // document.
    struct Case {
        const char* what;
        int32_t mode;
        TWaveRegionRecord replace;
        Bytes data;
    } cases[] = {
        {"region past the end", umRangeReplace, region(7000, 9000), filler},
        {"region with a wrong length", umRangeReplace,
         [] {
             TWaveRegionRecord r = region(10, 20);
             r.SelLength = 5;
             return r;
         }(),
         filler},
        {"overwrite past the end", umInPlace, region(7950, 8000), filler},
        {"bytes between frames", umRangeReplace, region(0, 4), Bytes(3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the 3-byte case opens as stereo16, so its 3 bytes over region 0..4 are not whole
        // 4-byte frames; the other cases fail on their regions in mono8.
        TWaveObject& doc = open(original, c.data.size() == 3 ? stereo16 : mono8, true);
        // The same side serves as both undo and redo.
        const Bytes bad = side(region(0, 0), doc.FView, c.replace, c.data);
        writeStep(doc, c.mode, bad, c.mode, bad);
        prompts.clear();
        EXPECT_FALSE(editor(doc).Undo());
        EXPECT_EQ(contents(doc), original);
        // Both directions are gone after the refusal, not only the step that failed.
        EXPECT_FALSE(undo->CanUndo(doc.FWaveIndex));
        EXPECT_FALSE(undo->CanRedo(doc.FWaveIndex));
        EXPECT_EQ(prompts.asked().size(), 1u);
    }
}

} // namespace
} // namespace velmor::edittest
