/*
 * Tests WaveObjectView and NormalizeRanges against a TWaveObject held either in memory or in a
 * temporary file made by a raw open. The ViewOps fixture builds the document and writes raw view
 * records through rec(), the way the 32-bit fields store them. It reads view and selection back
 * with expectView and expectSelection, which also check that each length equals end minus start.
 * Table cases cover clamping to the data, rounding down to whole frames, zooming, selection
 * setters, format changes, play state and info lists, and each loop pass frees the data before the
 * next one rebuilds it. A separate test checks that a view with no document gives neutral answers
 * and refuses every change.
 */
#include "WaveObjectView.h"

#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using namespace velmor;

namespace {

// The document format is built from these two values at 44100 Hz. The expected values below assume
// a frame of channels times bits/8 bytes, so k16Stereo frames are 4 bytes and k8Mono frames are 1
// byte.
struct Fmt {
    uint32_t channels;
    uint32_t bits;
};
constexpr Fmt k8Mono{1, 8}, k8Stereo{2, 8}, k16Mono{1, 16}, k16Stereo{2, 16};

// A signed position as the 32-bit record stores it.
uint32_t rec(int64_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

class ViewOps : public ::testing::Test {
protected:
    // Runs after every test, so a block left by a failed ASSERT or a loop that stopped early is
    // still released.
    void TearDown() override { doc.FreeData(); }

    // A document of `length` bytes in memory, viewed whole.
    void inMemory(Fmt f, int64_t length) {
        doc.Reset(1);
        doc.FFormat = MakeWaveFormat(44100, f.channels, f.bits);
        // Allocates at least one byte, so a zero-length document still gets a non-null block while
        // FDataLength stays 0.
        doc.FData = static_cast<uint8_t*>(std::malloc(size_t(std::max<int64_t>(length, 1))));
        doc.FDataLength = length;
        // Buffer size equals the data length, as for an in-memory document whose block holds
        // exactly its data.
        doc.FBufferSize = length;
        doc.UpdateViewToWholeData();
    }

    // A document of `length` bytes moved to a temporary file by a raw open.
    void inTempFile(Fmt f, int64_t length) {
        // The folder stays in the fixture, so the temporary directory lives as long as the test
        // does.
        folder.emplace("view");
        dir = folder->path();
        fs::create_directories(dir / "tmp");
        velmor::test::writeFile(dir / "in.raw", std::string(size_t(length), '\x11'));
        doc.Reset(1);
        doc.FFormat = MakeWaveFormat(44100, f.channels, f.bits);
        // The assertions require the raw open to succeed and to leave the document backed by a
        // file rather than memory.
        ASSERT_TRUE(doc.OpenRaw(0, (dir / "tmp").string(), (dir / "in.raw").string()));
        ASSERT_FALSE(doc.FInMemory);
    }

    // Writes all three fields directly with no normalising, so tests can hand inconsistent or
    // out-of-range input to the code under test. Negative positions wrap through rec().
    void setView(int64_t start, int64_t end) {
        doc.FView.ViewStart = rec(start);
        doc.FView.ViewEnd = rec(end);
        doc.FView.ViewLength = rec(end - start);
    }

    void expectView(int64_t start, int64_t end) {
        EXPECT_EQ(doc.FView.ViewStart, start);
        EXPECT_EQ(doc.FView.ViewEnd, end);
        EXPECT_EQ(doc.FView.ViewLength, end - start);
    }

    void expectSelection(int64_t start, int64_t end) {
        EXPECT_EQ(doc.FRegion.SelStart, start);
        EXPECT_EQ(doc.FRegion.SelEnd, end);
        EXPECT_EQ(doc.FRegion.SelLength, end - start);
    }

    ScriptedPrompts prompts;
    TWaveObject doc{prompts};
    WaveObjectView view{&doc};
    std::optional<velmor::test::TestFolder> folder; // made by inTempFile
    fs::path dir;
};

struct RangeCase {
    const char* name;
    Fmt fmt;
    int64_t dataLength, start, end;
    int64_t wantStart, wantEnd;
};

// Each row holds a data length, a raw range and the range expected after normalising. For 'end
// beyond the data, odd length', 4002 bytes of 16-bit stereo round down to 4000, so 0..9000 becomes
// 0..4000. For 'reversed range', 60..20 becomes 0..20: the start is reset, not swapped with the
// end.
const RangeCase kRanges[] = {
    {"inside, aligned", k16Stereo, 4000, 400, 800, 400, 800},
    {"negative start", k16Stereo, 4000, -8, 800, 0, 800},
    {"both negative", k8Mono, 100, -5, -1, 0, 0},
    {"start beyond the data", k16Mono, 100, 150, 180, 100, 100},
    {"end beyond the data, odd length", k16Stereo, 4002, 0, 9000, 0, 4000},
    {"misaligned rounds down", k16Stereo, 4000, 401, 803, 400, 800},
    {"8-bit stereo misaligned", k8Stereo, 100, 3, 7, 2, 6},
    {"reversed range starts at 0", k16Mono, 100, 60, 20, 0, 20},
    {"8-bit mono keeps every byte", k8Mono, 100, 33, 77, 33, 77},
    {"empty document", k16Stereo, 0, 4, 8, 0, 0},
};

TEST_F(ViewOps, NormalizeRangesClampsAlignsAndNeverSwaps) {
    for (const auto& c : kRanges) {
        SCOPED_TRACE(c.name);
        inMemory(c.fmt, c.dataLength);
        setView(c.start, c.end);
        doc.FView.ViewLength = 12345; // recomputed, never trusted
        doc.FRegion.SelStart = rec(c.start);
        doc.FRegion.SelEnd = rec(c.end);
        // View and selection are given the same input and must come out the same, so one clamping
        // and alignment rule covers both.
        NormalizeRanges(doc);
        expectView(c.wantStart, c.wantEnd);
        expectSelection(c.wantStart, c.wantEnd);
        doc.FreeData();
    }
}

struct ZoomCase {
    const char* name;
    Fmt fmt;
    int64_t dataLength, start, end;
    bool zoomIn;
    int64_t wantStart, wantEnd;
};

// Each zoom must keep the view inside the data and on frame boundaries. 'out: middle doubles'
// takes 400..500 (100 frames of 8-bit mono) and widens it by 50 on each side to 350..550. 'out: at
// the data's end is clamped' would grow 3000..4000 to 2500..4500; the end is cut to 4000 and the
// start stays at 2500.
const ZoomCase kZooms[] = {
    {"in: one frame stays one frame", k16Stereo, 4000, 8, 12, true, 8, 12},
    {"in: one 8-bit mono frame", k8Mono, 100, 5, 6, true, 5, 6},
    {"in: whole data halves around the middle", k16Stereo, 4000, 0, 4000, true, 1000, 3000},
    {"in: odd frame count rounds down", k16Stereo, 4000, 0, 12, true, 0, 8},
    {"in: last frame at the data's end", k16Stereo, 4000, 3996, 4000, true, 3996, 4000},
    {"in: one-frame document", k16Mono, 2, 0, 2, true, 0, 2},
    {"in: empty document", k16Stereo, 0, 0, 0, true, 0, 0},
    {"out: whole data stays whole", k16Stereo, 4000, 0, 4000, false, 0, 4000},
    {"out: at the data's end is clamped", k16Stereo, 4000, 3000, 4000, false, 2500, 4000},
    {"out: at the start does not wrap", k8Stereo, 4000, 0, 1000, false, 0, 1500},
    {"out: one-frame document", k16Stereo, 4, 0, 4, false, 0, 4},
    {"out: middle doubles", k8Mono, 1000, 400, 500, false, 350, 550},
    {"out: one 8-bit mono frame grows", k8Mono, 1000, 400, 401, false, 399, 403},
    {"out: one frame at the start grows", k16Stereo, 4000, 0, 4, false, 0, 12},
    {"out: largest document", k16Stereo, RoundDownToFrame(kMaxDocumentBytes, 4), 0,
     RoundDownToFrame(kMaxDocumentBytes, 4), false, 0, RoundDownToFrame(kMaxDocumentBytes, 4)},
};

TEST_F(ViewOps, ZoomKeepsTheViewInsideTheData) {
    for (const auto& c : kZooms) {
        SCOPED_TRACE(c.name);
        // The huge case only sets FDataLength over the one-byte block, so the data pointer check
        // further down is skipped for it.
        const bool huge = c.dataLength > (1 << 20);
        // The largest case needs no data block: only its length takes part.
        inMemory(c.fmt, huge ? 0 : c.dataLength);
        if (huge) doc.FDataLength = c.dataLength;
        setView(c.start, c.end);
        // A fresh view for each case, so Change() reports only this zoom's flags.
        WaveObjectView v(&doc);
        ASSERT_TRUE(c.zoomIn ? v.ZoomIn() : v.ZoomOut());
        expectView(c.wantStart, c.wantEnd);
        EXPECT_TRUE(v.Change().RedrawWave);
        EXPECT_EQ(v.Change().Repaint, uint32_t(rpAll));
        // After a zoom over real data, ViewData must point at the view start inside the block.
        if (!huge) { EXPECT_EQ(doc.FView.ViewData, doc.FData + doc.FView.ViewStart); }
        doc.FreeData();
    }
}

// Forty zoom-outs from one 4-byte frame must stop at the whole 40000 bytes, and forty zoom-ins
// must come back to a single frame. Neither direction may stall or overshoot.
TEST_F(ViewOps, RepeatedZoomOutFromTheStartReachesTheWholeData) {
    inMemory(k16Stereo, 40000);
    setView(0, 4);
    for (int i = 0; i < 40; ++i) view.ZoomOut();
    expectView(0, 40000);
    for (int i = 0; i < 40; ++i) view.ZoomIn();
    EXPECT_EQ(doc.FView.ViewLength, 4u);
}

struct InvertCase {
    int64_t start, end, wantStart, wantEnd;
};

TEST_F(ViewOps, InvertSelection) {
    const InvertCase cases[] = {
        {0, 400, 400, 4000},   // 0..X gives X..end
        {1200, 4000, 0, 1200}, // Y..end gives 0..Y
        {1200, 2000, 0, 1200}, // a middle range gives 0..Y as well
        {0, 0, 0, 4000},       // nothing selected selects everything
    };
    for (const auto& c : cases) {
        inMemory(k16Stereo, 4000);
        ASSERT_TRUE(view.SetSelection(c.start, c.end));
        // A non-zero reserved word is planted so the test can see that InvertSelection clears it.
        doc.FRegion.Reserved0 = 7;
        ASSERT_TRUE(view.InvertSelection());
        expectSelection(c.wantStart, c.wantEnd);
        EXPECT_EQ(doc.FRegion.Reserved0, 0);
        doc.FreeData();
    }
}

TEST_F(ViewOps, SelectionSettersClearReservedWordsAndNormalise) {
    inMemory(k16Stereo, 4000);
    doc.FRegion.Reserved0 = 3;
    doc.FRegion.Reserved1 = 4;
    doc.FRegion.SelAnchor = 44;
    // -100..5003 clamps to 0..4000. The anchor must survive while both reserved words are zeroed,
    // and only the wave area is repainted.
    ASSERT_TRUE(view.SetSelection(-100, 5003));
    expectSelection(0, 4000);
    EXPECT_EQ(doc.FRegion.Reserved0, 0);
    EXPECT_EQ(doc.FRegion.Reserved1, 0);
    EXPECT_EQ(doc.FRegion.SelAnchor, 44u);
    EXPECT_EQ(view.Change().Repaint, uint32_t(rpWave));
    ASSERT_TRUE(view.SetSelection(4996, 5001)); // a cue wholly past the end of the data
    expectSelection(4000, 4000);

    ASSERT_TRUE(view.SetSelection(10, 10));
    ASSERT_TRUE(view.SelectAll());
    expectSelection(0, 4000);

    TWaveRegionRecord r{};
    r.SelStart = 6;
    // rec(-1) stores the largest unsigned value. SetRegion is expected to reduce 6..that end to
    // the empty range 0..0.
    r.SelEnd = rec(-1);
    ASSERT_TRUE(view.SetRegion(r));
    expectSelection(0, 0);
}

TEST_F(ViewOps, SetViewRecomputesDataPointer) {
    inMemory(k8Mono, 1000);
    TWaveViewRecord v = doc.FView;
    v.ViewStart = 100;
    v.ViewEnd = 300;
    // A made-up pointer in the record must be ignored: SetView works ViewData out from FData and
    // the view start.
    v.ViewData = reinterpret_cast<void*>(0x1234);
    ASSERT_TRUE(view.SetView(v));
    expectView(100, 300);
    EXPECT_EQ(doc.FView.ViewData, doc.FData + 100);
}

TEST_F(ViewOps, FileDocumentViewPointsAtTheWindowHoldingTheStart) {
    // With 4-byte frames a window is kWindowFrames frames. FBufferSize must equal one window, and
    // a view starting at 2*window+100 must load the window at offset 2*window, so ViewData is the
    // start of the buffer.
    const int64_t window = 4 * kWindowFrames;
    inTempFile(k16Stereo, 3 * window + 400);
    EXPECT_EQ(doc.FBufferSize, window);
    ASSERT_TRUE(view.SetView([&] {
        TWaveViewRecord v = doc.FView;
        v.ViewStart = rec(2 * window + 100);
        v.ViewEnd = rec(3 * window + 400);
        return v;
    }()));
    EXPECT_EQ(doc.FView.ViewWindowOffset, 2 * window);
    EXPECT_EQ(doc.FView.ViewData, doc.FData);
    ASSERT_TRUE(view.ViewToBegin());
    EXPECT_EQ(doc.FView.ViewWindowOffset, 0u);
    ASSERT_TRUE(view.ViewToEnd());
    EXPECT_EQ(doc.FView.ViewEnd, 3 * window + 400);
    EXPECT_EQ(doc.FView.ViewWindowOffset, 2 * window);
}

TEST_F(ViewOps, FitScreenViewToBeginAndEnd) {
    inMemory(k16Stereo, 4000);
    EXPECT_FALSE(view.FitScreen()); // nothing selected
    view.SetSelection(400, 1200);
    ASSERT_TRUE(view.FitScreen());
    expectView(400, 1200);
    ASSERT_TRUE(view.ViewToEnd());
    // ViewToEnd keeps the 800-byte width of the fitted view and moves it to 3200..4000.
    // ViewToBegin then moves it to 0..800.
    expectView(3200, 4000);
    ASSERT_TRUE(view.ViewToBegin());
    expectView(0, 800);
    EXPECT_EQ(doc.FView.ViewData, doc.FData);
}

TEST_F(ViewOps, DisplayAllAndVerticalZoom) {
    const struct {
        Fmt fmt;
        double range;
    } cases[] = {{k8Mono, 127}, {k8Stereo, 127}, {k16Mono, 32767}, {k16Stereo, 32767}};
    for (const auto& c : cases) {
        inMemory(c.fmt, 400);
        setView(100, 200);
        doc.FView.VerticalRange = 5;
        doc.FView.VerticalOffset = 9;
        ASSERT_TRUE(view.DisplayAll());
        expectView(0, 400);
        EXPECT_EQ(doc.FView.VerticalRange, c.range);
        EXPECT_EQ(doc.FView.VerticalOffset, 0);
        ASSERT_TRUE(view.VerticalZoomIn());
        // Zoom-in multiplies the range by 0.85 and zoom-out by 1.15, so the two do not cancel. For
        // 32767 this gives about 27852, then about 32030.
        EXPECT_DOUBLE_EQ(doc.FView.VerticalRange, c.range * 0.85);
        ASSERT_TRUE(view.VerticalZoomOut());
        EXPECT_DOUBLE_EQ(doc.FView.VerticalRange, c.range * 0.85 * 1.15);
        doc.FreeData();
    }
}

TEST_F(ViewOps, SetFormatDerivesFieldsMarksModifiedAndRealigns) {
    inMemory(k8Mono, 1001);
    doc.FSaved = true;
    view.SetSelection(3, 1001);
    // 22050 Hz, 2 channels, 8 bits, with byte rate and block align both given as 1. SetFormat must
    // work them out again as 44100 and 2.
    const TWaveFormatRecord f{22050, 2, 8, 1, 1};
    ASSERT_TRUE(view.SetFormat(f));
    EXPECT_EQ(doc.FFormat.BlockAlign, 2u);
    EXPECT_EQ(doc.FFormat.AvgBytesPerSec, 44100u);
    EXPECT_FALSE(doc.FSaved);
    // The selection 3..1001 was valid for 1-byte frames. With 2-byte frames it rounds down to
    // 2..1000, and the view over 1001 bytes ends at 1000.
    expectSelection(2, 1000);
    expectView(0, 1000);
}

// A format without whole bytes per sample would give block align 0: every later move would go one byte at a time.
TEST_F(ViewOps, SetFormatRefusesWhatTheOneValidityCheckRefuses) {
    inMemory(k16Stereo, 4000);
    doc.FSaved = true;
    const TWaveFormatRecord before = doc.FFormat;
    // The refused formats include 4-, 12- and 24-bit samples, three channels, zero channels, 0 Hz
    // and 2000000 Hz.
    const TWaveFormatRecord refused[] = {
        {8000, 1, 4, 4000, 1},  {8000, 2, 4, 8000, 1}, {8000, 1, 12, 12000, 2}, {8000, 1, 24, 24000, 3},
        {8000, 3, 8, 24000, 3}, {8000, 0, 16, 0, 0},   {0, 2, 16, 0, 4},        {2000000, 1, 8, 2000000, 1},
    };
    for (const TWaveFormatRecord& f : refused) {
        EXPECT_FALSE(view.SetFormat(f)) << f.SamplesPerSec << " Hz, " << f.Channels << " ch, " << f.BitsPerSample;
        // A refused format must leave both the format and the saved flag untouched.
        EXPECT_EQ(doc.FFormat, before);
        EXPECT_TRUE(doc.FSaved);
    }
}

TEST_F(ViewOps, CaptionAndQueries) {
    inMemory(k16Stereo, 40);
    doc.FFileName = "C:\\a.wav";
    std::string caption;
    view.GetCaption("T", caption);
    EXPECT_EQ(caption, "T - C:\\a.wav");
    doc.FSaved = false;
    view.GetCaption("T", caption);
    // An unsaved document gets the bracketed suffix after the file name in its caption.
    EXPECT_EQ(caption, "T - C:\\a.wav [未保存]");
    EXPECT_EQ(view.GetDataLength(), 40);
    EXPECT_TRUE(view.IsUntitled());
}

TEST(ViewNoDocument, NeutralValuesAndEveryChangeRefused) {
    // A view built on nullptr: every query gives a neutral value, and every command or setter
    // returns false without setting a change flag.
    WaveObjectView none(nullptr);
    EXPECT_TRUE(none.NoActiveWave());
    TWaveFormatRecord f{1, 2, 3, 4, 5};
    none.GetFormat(f);
    EXPECT_EQ(f.SamplesPerSec, 0u);
    EXPECT_EQ(f.Channels, 1u);
    EXPECT_EQ(f.BitsPerSample + f.AvgBytesPerSec + f.BlockAlign, 0u);
    TWaveRegionRecord r{};
    r.SelEnd = 9;
    none.GetRegion(r);
    EXPECT_EQ(r.SelEnd, 0u);
    std::string text = "unchanged", caption, name = "x";
    none.GetDescription(text);
    EXPECT_EQ(text, "unchanged");
    none.GetCaption("Title", caption);
    EXPECT_EQ(caption, "Title");
    none.GetFileName(name);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(none.IsSaved());
    EXPECT_FALSE(none.IsUntitled() || none.IsPlaying() || none.IsPaused() || none.IsStopping());
    EXPECT_EQ(none.GetDataLength(), 0);

    EXPECT_FALSE(none.SetRegion({}) || none.SetView({}) || none.SetFormat(f) || none.SetSaved(true));
    EXPECT_FALSE(none.SelectAll() || none.SetSelection(0, 1) || none.InvertSelection());
    EXPECT_FALSE(none.ZoomIn() || none.ZoomOut() || none.DisplayAll() || none.FitScreen());
    EXPECT_FALSE(none.VerticalZoomIn() || none.VerticalZoomOut() || none.ViewToBegin() || none.ViewToEnd());
    EXPECT_FALSE(none.SetViewFormat(1) || none.Stop() || none.Pause() || none.ResetPlayState());
    EXPECT_FALSE(none.Change().RedrawWave);
}

// Start only sets the request's Playing flag, and every device call succeeds, so the play state
// changes can be driven without a device.
class FakeEngine : public PlayEngine {
public:
    bool Start(const PlayRequest& r) override {
        r.Playing->store(true);
        return true;
    }
    bool PauseDevice() override { return true; }
    bool RestartDevice() override { return true; }
    bool SetViewFormat(int32_t) override { return true; }
};

TEST_F(ViewOps, PlayPauseAndResetPlayState) {
    inMemory(k16Stereo, 400);
    FakeEngine engine;
    // PlayStopRequested and PlayState are shared globals, so the flag is cleared both before and
    // after the test.
    PlayStopRequested = false;
    ASSERT_TRUE(view.Play(&engine, 0, false, 1, nullptr));
    ASSERT_TRUE(view.Pause());
    EXPECT_TRUE(view.IsPaused());
    EXPECT_EQ(PlayState.load(), plsPaused);
    ASSERT_TRUE(view.ResetPlayState());
    EXPECT_TRUE(PlayStopRequested.load());
    EXPECT_EQ(PlayState.load(), plsFinished);
    PlayStopRequested = false;
}

TEST_F(ViewOps, SetInfoListsCopiesTheGivenTexts) {
    inMemory(k8Mono, 10);
    doc.FSaved = true;
    std::array<VTextList, kFileInfoListCount> given{};
    InfoListRefs refs{};
    for (int i = 0; i < kFileInfoListCount; ++i) refs[i] = &given[i];
    given[3].add("艺术家");
    ASSERT_TRUE(view.SetInfoLists(refs));
    // The caller's lists are disposed before the read-back, so a passing check shows that
    // SetInfoLists copied the text rather than kept the caller's lists.
    for (auto& l : given) l.dispose();
    InfoListRefs own{};
    view.GetInfoLists(own);
    EXPECT_EQ(own[3]->first(), "艺术家");
    EXPECT_FALSE(doc.FSaved);
    ASSERT_TRUE(view.SetInfoLists(own)); // its own lists: kept as they are
    EXPECT_EQ(own[3]->first(), "艺术家");
}

} // namespace
