// The run every effect shares, against a host in memory: the undo and redo streams, the progress protocol, the walk
// over windows, the results of a stop, a pause, a failed window or undo service, and the description checks.
#include "ContractHost.h"
#include "EffectRun.h"
#include "Rounding.h"
#include "SelectionWalker.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <stdexcept>

using velmor::RoundHalfEvenDiv;

namespace {

using namespace velmor::filters;
using velmor::filters::test::ContractHost;

// Fills n bytes from a Mersenne Twister seeded with seed, keeping the low 8 bits of each draw. The
// same seed always gives the same bytes, so two hosts built from one call's result start out
// identical.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = uint8_t(random());
    return out;
}

// Runs kernels through EffectRun against one ContractHost and records each setBusy call. The
// constructor points the static ContractHost::current at this host, so a harness has to be made
// for a host before anything runs against it.
struct EffectHarness {
    ContractHost& host;
    // Built from host.doc, the two static callbacks and the host's address. host is declared
    // before link, so the reference is already bound when this initializer runs; swapping the two
    // fields would read an unbound reference.
    EffectLink link{host.doc, &ContractHost::progressProc, &ContractHost::hostProc, &host};
    // Each setBusy value in call order. A run that starts and ends normally, or ends through a
    // thrown exception, leaves {true, false} here.
    std::vector<bool> busy;
    explicit EffectHarness(ContractHost& h) : host(h) { ContractHost::current = &h; }

    // A fresh EffectRun is made on every call, so one harness can run several times. The two
    // strings are the undo item's name and the title the progress protocol shows ("show 进度"). The
    // mode is the undo mode and defaults to in-place.
    template <typename Kernel> int32_t operator()(Kernel&& kernel, int32_t mode = umInPlace) {
        EffectRun run(link, {"撤销", "进度"}, mode);
        run.setBusy = [this](bool b) { busy.push_back(b); };
        // The walk over the selection runs inside run.run, which brackets it with undo, progress
        // and busy handling. Its result code is returned unchanged.
        return run.run([&] { return walkSelection(link, kernel); });
    }
};

// Each byte of a frame gets a running sum of everything seen before it: any frame visited twice, skipped or out of
// order changes the result.
struct RunningSum {
    // Carried from frame to frame, so each output depends on every byte visited before it.
    uint32_t sum = 0;
    // Bytes per call, that is, one frame.
    uint32_t frame;
    // The offset argument is ignored. The hash works in uint32_t and so wraps modulo 2^32, and
    // bits 7–14 of the running sum replace each byte.
    void operator()(uint8_t* p, uint32_t) {
        for (uint32_t i = 0; i < frame; ++i) {
            sum = sum * 31 + p[i];
            p[i] = uint8_t(sum >> 7);
        }
    }
};

// The same, taking runs of frames; each run must start at the offset of its first frame.
struct RunningSumRuns : RunningSum {
    // Byte offset at which the next run must start if runs are contiguous.
    uint32_t next = 0;
    // Sticks at false once any run starts anywhere other than where the previous run ended.
    bool offsetsRight = true;
    void run(uint8_t* p, uint32_t count, uint32_t offset) {
        offsetsRight = offsetsRight && offset == next;
        // For example, with 4-byte frames a run of 3 frames at offset 28 sets next to 40.
        next = offset + count * frame;
        // Hands each frame to the per-frame operator, so a walk in runs must give the same bytes
        // as a walk frame by frame.
        for (uint32_t i = 0; i < count; ++i) (*this)(p + i * frame, offset + i * frame);
    }
};

// The service codes the host received, in call order, so a test can compare the whole sequence at
// once.
std::vector<int32_t> serviceCodes(const ContractHost& host) {
    std::vector<int32_t> out;
    for (const auto& s : host.services) out.push_back(s.service);
    return out;
}

TEST(FilterRun, UndoAndRedoStreamsPerMode) {
    // Asks for more bytes than the 600-byte selection, so the case where the selection replaces
    // the asked length stands out.
    constexpr uint32_t L = 1000;
    struct Case {
        int32_t mode;
        // queried is the dataSize of the first service. announced is the dataSize of every later
        // service and the size of the undo stream. copied is the length of the last service, or 0
        // when the mode copies no audio.
        uint32_t queried, announced, copied;
        std::vector<int32_t> undo;
    };
    const uint32_t H = kUndoRangeHeaderSize, HF = kUndoFormatAndDataHeaderSize;
    // Range-redo announces only the header and copies nothing. Format-and-data has a larger header
    // and one more service 9 than the range modes.
    const Case cases[] = {
        {umInPlace, L + H, L + H, L, {7, 8, 9, 9, 10}},
        {umRangeRedo, L + H, H, 0, {7, 8, 9, 9}},
        {umFormatAndData, L + HF, L + HF, L, {7, 8, 9, 9, 9, 10}},
        // The replaced range is the document's selection (600 bytes), not the length asked for.
        {umRangeReplace, 600 + H, 600 + H, 600, {7, 8, 9, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ContractHost host(noise(4000, 1), 2, 16);
        host.select(400, 600);
        EffectHarness run(host);
        // SaveUndo is called directly, without a run, at offset 400 for L bytes.
        ASSERT_TRUE(run.link.SaveUndo(c.mode, 400, L, "撤销"));
        EXPECT_EQ(serviceCodes(host), c.undo);
        EXPECT_EQ(host.services[0].dataSize, int32_t(c.queried));
        // Every service after the first must carry the same announced size.
        for (size_t i = 1; i < host.services.size(); ++i) EXPECT_EQ(host.services[i].dataSize, int32_t(c.announced));
        EXPECT_EQ(host.undoBytes.size(), c.announced);
        // The item begins with the selection before, the view, then the selection the effect leaves.
        TWaveRegionRecord after{};
        // Skips the region record and the view record that come first, then reads the third
        // record. Even in range-replace mode this record holds the asked length L, not 600.
        std::memcpy(&after, host.undoBytes.data() + sizeof(TWaveRegionRecord) + sizeof(TWaveViewRecord), sizeof after);
        EXPECT_EQ(after.SelStart, 400u);
        EXPECT_EQ(after.SelLength, L);
        EXPECT_EQ(after.SelEnd, 400u + L);
        // Only checked when audio is copied, since range-redo ends without a copy.
        if (c.copied) { EXPECT_EQ(host.services.back().length, c.copied); }
    }
}

TEST(FilterRun, InPlaceRunRecordsBothSidesAroundTheChange) {
    ContractHost host(noise(4000, 2), 2, 16);
    // Bytes 1000 to 3000 are selected.
    host.select(1000, 2000);
    const std::vector<uint8_t> before = host.data();
    EffectHarness run(host);
    // Flips the first byte of each frame, so every frame in the selection changes.
    EXPECT_EQ(run([](uint8_t* p, uint32_t) { p[0] ^= 0xff; }), prOK);
    // Services 7–10 record the undo side before the walk, and 11–13 record the redo side after it.
    EXPECT_EQ(serviceCodes(host), (std::vector<int32_t>{7, 8, 9, 9, 10, 11, 12, 12, 13}));
    const size_t header = kUndoRangeHeaderSize;
    // After the header, the undo stream must hold the selected bytes as they were before the run.
    EXPECT_EQ(std::vector<uint8_t>(host.undoBytes.begin() + header, host.undoBytes.end()),
              std::vector<uint8_t>(before.begin() + 1000, before.begin() + 3000));
    const std::vector<uint8_t> after = host.data();
    // After the header, the redo stream must hold the same range as the run left it.
    EXPECT_EQ(std::vector<uint8_t>(host.redoBytes.begin() + header, host.redoBytes.end()),
              std::vector<uint8_t>(after.begin() + 1000, after.begin() + 3000));
    EXPECT_EQ(run.busy, (std::vector<bool>{true, false}));
}

TEST(FilterRun, OneFrameShowsPositionZeroAndNeverPolls) {
    // 8 bytes of data, of which the 4 selected at offset 4 make the single frame.
    ContractHost host(noise(8, 3), 2, 16);
    host.select(4, 4);
    EffectHarness run(host);
    EXPECT_EQ(run([](uint8_t*, uint32_t) {}), prOK);
    // With one frame no later percent differs from 0, so nothing after "pos 0" asks the host to
    // poll.
    EXPECT_EQ(host.progress, (std::vector<std::string>{"show 进度", "pos 0", "hide"}));
}

// The expected log is rebuilt from the rule: "pos 0" first, then a "pos" and a "poll" each time
// frame k's rounded percent differs from the last one shown. With 3 frames this gives 0, 33 (33.3)
// and 67 (66.7).
TEST(FilterRun, PercentsAreTheNearestWholeNumbersHalvesToEven) {
    for (const uint32_t frames : {400u, 800u, 3u, 1001u, 7919u}) {
        SCOPED_TRACE(frames);
        // frames * 2 bytes, so each frame is 2 bytes here.
        ContractHost host(noise(frames * 2, 4), 1, 16);
        host.select(0, frames * 2);
        EffectHarness run(host);
        EXPECT_EQ(run([](uint8_t*, uint32_t) {}), prOK);
        std::vector<std::string> expected{"show 进度", "pos 0"};
        int64_t last = 0;
        for (uint32_t k = 0; k < frames; ++k) {
            const int64_t percent = RoundHalfEvenDiv(int64_t(k) * 100, frames);
            // Frame 0 always gives 0, which "pos 0" already covers, and frames that stay on the
            // same percent add nothing.
            if (percent == last) continue;
            expected.push_back("pos " + std::to_string(percent));
            // "poll 0" follows every shown position after the first.
            expected.push_back("poll 0");
            last = percent;
        }
        expected.push_back("hide");
        EXPECT_EQ(host.progress, expected);
    }
    // 12.5 % goes to 12: with 800 frames, frame 100 reports no change.
    EXPECT_EQ(RoundHalfEvenDiv(100 * 100, 800), 12);
}

TEST(FilterRun, WindowsGiveExactlyTheMemoryResult) {
    const uint32_t frame = 4;
    // 101 frames of 4 bytes.
    const std::vector<uint8_t> data = noise(frame * 101, 5);
    ContractHost memory(data, 2, 16);
    memory.select(frame * 7, frame * 80);
    // The in-memory result is the reference. Its return code is not checked here.
    EffectHarness{memory}(RunningSum{0, frame});
    for (const uint32_t windowFrames : {1u, 3u, 16u, 200u}) {
        SCOPED_TRACE(windowFrames);
        // The fourth argument gives a window of windowFrames frames, from one frame up to more
        // than the whole selection.
        ContractHost file(data, 2, 16, windowFrames * frame);
        file.select(frame * 7, frame * 80);
        EffectHarness run(file);
        EXPECT_EQ(run(RunningSum{0, frame}), prOK);
        // The running sum makes any frame visited twice, skipped or out of order show up as a
        // difference from the memory result.
        EXPECT_EQ(file.data(), memory.data());
        // The first read starts at the window boundary below the selection; reads and writes alternate; the last
        // window is written back.
        std::vector<uint32_t> reads, writes;
        for (const auto& s : file.services) {
            if (s.service == hsReadBlock) reads.push_back(s.length);
            if (s.service == hsWriteBlock) writes.push_back(s.length);
        }
        ASSERT_FALSE(reads.empty());
        // The value the host records in length for the first read is the window boundary at or
        // below frame 7. With 3-frame windows that is 7 / 3 * 3 = 6 frames, or 24 bytes. With 16
        // or 200 it is 0, and with 1 it is 28.
        EXPECT_EQ(reads.front(), 7 / windowFrames * windowFrames * frame);
        // Each window read is matched by a write with the same recorded value, in the same order,
        // including the last window.
        EXPECT_EQ(reads, writes);

        ContractHost runs(data, 2, 16, windowFrames * frame);
        runs.select(frame * 7, frame * 80);
        // The base is built from {0, frame}; next starts at 0 and offsetsRight at true.
        RunningSumRuns kernel{{0, frame}};
        EXPECT_EQ(EffectHarness{runs}(kernel), prOK);
        EXPECT_EQ(runs.data(), memory.data());
        // Each run of frames started exactly where the previous one ended.
        EXPECT_TRUE(kernel.offsetsRight);
    }
}

TEST(FilterRun, StopsPausesAndFailures) {
    const uint32_t frames = 1000;
    struct Case {
        const char* what;
        bool skipUndo;
        // cancelAt is the percent at which the host answers a poll with a cancel. script holds the
        // poll answers, taken in order.
        std::optional<int> cancelAt;
        std::vector<int> script; // poll answers
        // failRead is the 1-based number of the window read that fails, or 0 for none. failService
        // is the code of a host service that fails, or 0 for none.
        int failRead, failService;
        uint32_t window;
        int32_t result;
        bool changed, redo;
    };
    const Case cases[] = {
        {"done", false, {}, {}, 0, 0, 0, prOK, true, true},
        {"cancel at 50 %", false, 50, {}, 0, 0, 0, prAborted, true, false},
        // Nothing can take the change back, so the host must see a changed document.
        {"cancel with undo declined", true, 50, {}, 0, 0, 0, prOK, true, false},
        // The window a stop leaves is written back: the file holds exactly the frames changed.
        {"cancel in a window", false, 50, {}, 0, 0, 400, prAborted, true, false},
        {"pause, then resume", false, {}, {psPaused, psPaused, psPaused, psResumed}, 0, 0, 0, prOK, true, true},
        // A cancel during the pause stops at the next whole percent.
        {"pause, then cancel",
         false,
         {},
         {psRunning, psPaused, psPaused, psCancelled},
         0,
         0,
         0,
         prAborted,
         true,
         false},
        {"second window read fails", false, {}, {}, 2, 0, 400, prFailed, true, false},
        {"first window read fails", false, {}, {}, 1, 0, 400, prFailed, false, false},
        {"undo copy fails", false, {}, {}, 0, hsCopyWaveToUndo, 0, prFailed, false, false},
        {"undo begin fails", false, {}, {}, 0, hsBeginUndo, 0, prFailed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> data = noise(frames * 2, 6);
        // One channel of 16 bits, so each frame is 2 bytes, 1000 frames in all.
        ContractHost host(data, 1, 16, c.window);
        host.select(0, frames * 2);
        host.skipUndo = c.skipUndo;
        host.cancelAt = c.cancelAt;
        host.script = c.script;
        host.failReadAt = c.failRead;
        host.failService = c.failService;
        EffectHarness run(host);
        uint32_t visited = 0;
        EXPECT_EQ(run([&](uint8_t* p, uint32_t) {
                      p[0] ^= 1;
                      ++visited;
                  }),
                  c.result);
        EXPECT_EQ(host.data() != data, c.changed);
        const auto codes = serviceCodes(host);
        // A redo item is recorded only by runs that end with prOK after undo was recorded.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), hsBeginRedo), c.redo ? 1 : 0);
        // Whenever progress was shown, it is always hidden at the end, whatever the outcome.
        if (!host.progress.empty()) { EXPECT_EQ(host.progress.back(), "hide"); }
        if (c.failService) { EXPECT_TRUE(host.progress.empty()) << "nothing is shown when undo could not be recorded"; }
        // Frame 495 is the first at 50 %: 49.5 rounds half to even to 50, while frame 494 gives
        // 49.4, which rounds to 49. So frames 0 to 494 are visited.
        if (c.cancelAt) {
            // Stopped before the first frame of 50 %: frames 495 and on are as they were.
            EXPECT_EQ(visited, 495u);
            std::vector<uint8_t> expected = data;
            // Each frame's first byte sits at 2 * k, and only that byte is flipped.
            for (size_t k = 0; k < 495; ++k) expected[2 * k] ^= 1;
            EXPECT_EQ(host.data(), expected);
        }
        // Only the "pause, then cancel" case matches. Frame 15 is the first at 2 % (1.5 rounds to
        // 2), and frame 26 is the first at 3 % (2.6 rounds to 3), so frames 0 to 25 are visited.
        if (c.script.size() == 4 && c.result == prAborted) {
            EXPECT_EQ(visited, 26u) << "the cancel made in the pause at 2 % stops at 3 % (frame 25 is still 2 %)";
        }
    }
}

TEST(FilterRun, AnExceptionOfAPassIsAFailureWithEverythingPutBack) {
    for (const bool skipUndo : {false, true}) {
        // 400 bytes of 1 channel, 16 bits: 200 frames, so offset 200 is frame 100, halfway
        // through.
        ContractHost host(noise(400, 7), 1, 16);
        host.select(0, 400);
        host.skipUndo = skipUndo;
        EffectHarness run(host);
        EXPECT_EQ(run([](uint8_t* p, uint32_t offset) {
                      if (offset == 200) throw std::runtime_error("kernel");
                      p[0] = 0;
                  }),
                  skipUndo ? prFailed : prAborted);
        EXPECT_EQ(host.progress.back(), "hide");
        // busy is cleared after an exception as well as after a normal end.
        EXPECT_EQ(run.busy, (std::vector<bool>{true, false}));
    }
}

TEST(FilterRun, UnsoundDescriptionsAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(TWaveObjectInfoAndData&);
    };
    const Case cases[] = {
        {"24 bits", [](TWaveObjectInfoAndData& d) { d.Format.BitsPerSample = 24, d.Format.BlockAlign = 6; }},
        {"three channels", [](TWaveObjectInfoAndData& d) { d.Format.Channels = 3, d.Format.BlockAlign = 6; }},
        {"block align 0", [](TWaveObjectInfoAndData& d) { d.Format.BlockAlign = 0; }},
        {"selection past the data", [](TWaveObjectInfoAndData& d) { d.Region.SelLength = d.DataLength; }},
        {"selection inside a frame", [](TWaveObjectInfoAndData& d) { d.Region.SelStart = 2; }},
        {"memory block shorter than the data", [](TWaveObjectInfoAndData& d) { d.BufferSize = 8; }},
        {"window of no bytes", [](TWaveObjectInfoAndData& d) { d.InMemory = 0, d.BufferSize = 0; }},
        {"window of part frames", [](TWaveObjectInfoAndData& d) { d.InMemory = 0, d.BufferSize = 6; }},
        {"no data block", [](TWaveObjectInfoAndData& d) { d.Data = nullptr; }},
    };
    // Frames are 4 bytes here, and the selection starts at byte 4.
    ContractHost host(noise(400, 8), 2, 16);
    host.select(4, 200);
    // The unspoiled description must pass first, so each refusal below comes from its one changed
    // field.
    ASSERT_TRUE(isSoundDescription(host.doc));
    for (const Case& c : cases) {
        // Each case spoils its own copy, so the cases do not affect one another.
        TWaveObjectInfoAndData d = host.doc;
        c.spoil(d);
        EXPECT_FALSE(isSoundDescription(d)) << c.what;
    }
}

} // namespace
