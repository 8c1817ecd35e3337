// Document playback in real time through ALSA's pulse plug-in into a private PulseAudio null sink, recorded back
// from the sink's monitor: the document comes back bit-exact, found by its content (the monitor starts late by a
// varying amount), and a pause shows as a gap of silence with the rest of the document after it.

#include "AlsaWaveBackend.h"
#include "Length2Time.h"
#include "PlaybackTestSupport.h"
#include "PulseTestDaemon.h"

#include <algorithm>
#include <condition_variable>

using namespace velmor;
using namespace platform::wave;
using playtest::PlayDocument;

namespace {

constexpr uint32_t kRate = 44100;
constexpr size_t kLeadInFrames = kRate / 5; // silence: a stream's first milliseconds may be cut
constexpr size_t kMarkFrames = 64;

// Interleaved stereo noise after a silent lead-in: every stretch of it tells where it lies.
std::vector<int16_t> MarkedSignal(size_t frames, uint32_t seed) {
    std::vector<int16_t> s(2 * kLeadInFrames, 0);
    for (size_t i = 0; i < 2 * frames; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.push_back(int16_t(int32_t((seed >> 16) & 0x3FFF) - 0x2000));
    }
    return s;
}

std::vector<uint8_t> Bytes(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// Records the monitor of the default sink in 50 ms pieces.
class MonitorRecorder {
public:
    bool start(WaveBackend& backend, int device, std::string& why) {
        buffers_.assign(kPieces, std::vector<int16_t>(2 * kPieceFrames));
        headers_ = std::vector<WaveHeader>(kPieces);
        auto callback = [this](WaveHeader*) {
            std::lock_guard<std::mutex> lock(lock_);
            ++done_;
            wake_.notify_all();
        };
        if (backend.openIn(device, MakeWaveFormat(kRate, 2, 16), callback, in_) != kNoError) {
            why = "the monitor does not open";
            return false;
        }
        for (size_t i = 0; i < kPieces; ++i) {
            headers_[i].Data = reinterpret_cast<char*>(buffers_[i].data());
            headers_[i].BufferLength = uint32_t(kPieceFrames * 4);
            if (in_->prepare(&headers_[i]) != kNoError || in_->addBuffer(&headers_[i]) != kNoError) {
                why = "the monitor takes no buffers";
                return false;
            }
        }
        if (int rc = in_->start(); rc != kNoError) {
            why = "the monitor does not start: " + std::to_string(rc);
            return false;
        }
        why = "the monitor delivers nothing";
        if (!waitFor(2)) return false;
        why.clear();
        return true;
    }
    bool waitFor(size_t pieces) {
        std::unique_lock<std::mutex> lock(lock_);
        return wake_.wait_for(lock, std::chrono::seconds(20), [&] { return done_ >= pieces; });
    }
    size_t done() {
        std::lock_guard<std::mutex> lock(lock_);
        return done_;
    }
    std::vector<int16_t> stop() {
        in_->reset();
        in_->close();
        std::vector<int16_t> all;
        for (size_t i = 0; i < kPieces; ++i)
            all.insert(all.end(), buffers_[i].begin(), buffers_[i].begin() + headers_[i].BytesRecorded.load() / 2);
        return all;
    }

private:
    static constexpr size_t kPieces = 200, kPieceFrames = kRate / 20; // 10 s
    std::vector<std::vector<int16_t>> buffers_;
    std::vector<WaveHeader> headers_;
    std::unique_ptr<WaveInStream> in_;
    std::mutex lock_;
    std::condition_variable wake_;
    size_t done_ = 0;
};

// Where signal[from, from + kMarkFrames) first lies in got at or after `after` (in samples), or npos.
size_t Find(const std::vector<int16_t>& got, const std::vector<int16_t>& signal, size_t from, size_t after = 0) {
    if (after >= got.size()) return std::string::npos;
    const auto mark = signal.begin() + std::ptrdiff_t(from);
    const auto at = std::search(got.begin() + std::ptrdiff_t(after), got.end(), mark, mark + 2 * kMarkFrames);
    return at == got.end() ? std::string::npos : size_t(at - got.begin());
}

// How many samples of signal from `from` come back unchanged at got[at...].
size_t Matching(const std::vector<int16_t>& got, size_t at, const std::vector<int16_t>& signal, size_t from) {
    size_t n = 0;
    while (at + n < got.size() && from + n < signal.size() && got[at + n] == signal[from + n]) ++n;
    return n;
}

struct Round {
    std::vector<int16_t> signal, got;
    std::string why;
    // How long the device was paused, in frames: it paused within the first call and resumed within the second, so
    // between the time from the end of the first to the start of the second and that from the start of the first to
    // the end of the second.
    size_t pausedAtLeast = 0, pausedAtMost = 0;
};

// Plays the document (pausing for pauseMs after pauseAfterMs when pauseMs > 0) while the monitor records.
Round PlayAndRecord(size_t frames, int pauseAfterMs, int pauseMs, bool inMemory = true) {
    Round r;
    SetWaveBackend(nullptr);
    WaveBackend& backend = CurrentWaveBackend();
    const int device = FindWaveDevice(backend, "pulse");
    if (device < 0) {
        r.why = "ALSA's pulse plug-in (libasound2-plugins) is missing";
        return r;
    }
    MonitorRecorder recorder;
    if (!recorder.start(backend, device, r.why)) return r;
    r.signal = MarkedSignal(frames, uint32_t(frames));
    ScriptedPrompts prompts;
    PlaybackEngine engine(prompts);
    PlayDocument d(prompts);
    if (!d.open(Bytes(r.signal), MakeWaveFormat(kRate, 2, 16), inMemory) ||
        !d.doc.Play(&engine, device, true, vfByte, nullptr)) {
        r.why = "the document does not play";
        return r;
    }
    if (pauseMs > 0) {
        playtest::RunUntil([&] { return d.doc.FPlaying.load(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseAfterMs));
        using Clock = std::chrono::steady_clock;
        const Clock::time_point pausing = Clock::now();
        d.doc.PauseResume();
        const Clock::time_point paused = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const Clock::time_point resuming = Clock::now();
        d.doc.PauseResume();
        const Clock::time_point resumed = Clock::now();
        auto frames = [](Clock::duration span) {
            return size_t(std::chrono::duration_cast<std::chrono::microseconds>(span).count()) * kRate / 1000000;
        };
        r.pausedAtLeast = frames(resuming - paused);
        r.pausedAtMost = frames(resumed - pausing);
    }
    if (!playtest::RunUntilIdle(engine, nullptr, 0, 30000)) r.why = "the playback does not end";
    recorder.waitFor(recorder.done() + 10); // half a second more of the monitor
    r.got = recorder.stop();
    if (!prompts.asked().empty()) r.why = prompts.texts().join(' ').toStdString();
    return r;
}

class PlaybackPulse : public ::testing::Test {
protected:
    void SetUp() override {
        if (!daemon.start()) GTEST_SKIP() << "no private PulseAudio on this machine: " << daemon.why();
    }
    wavetest::PulseTestDaemon daemon;
};

TEST_F(PlaybackPulse, AMarkedDocumentComesBackFromTheMonitorBitExact) {
    // In memory: one two-second buffer; in a temporary file: windows of about three seconds, the second one short.
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "temporary file");
        const size_t frames = inMemory ? kRate * 3 / 2 : kRate * 7 / 2;
        // A server on a busy machine may drop a period now and then; that is the server's, so a round is tried
        // again.
        std::string detail;
        bool exact = false;
        for (int round = 0; round < 3 && !exact; ++round) {
            const Round r = PlayAndRecord(frames, 0, 0, inMemory);
            ASSERT_TRUE(r.why.empty()) << r.why;
            const size_t from = 2 * kLeadInFrames;
            const size_t at = Find(r.got, r.signal, from);
            if (at == std::string::npos) {
                detail = "the document is not in the recording";
                continue;
            }
            const size_t same = Matching(r.got, at, r.signal, from);
            exact = same == r.signal.size() - from;
            detail = std::to_string(same) + " of " + std::to_string(r.signal.size() - from) + " samples came back";
        }
        EXPECT_TRUE(exact) << detail;
    }
}

TEST_F(PlaybackPulse, APauseLeavesAGapOfSilenceAndTheRestFollows) {
    std::string detail;
    for (int round = 0; round < 3; ++round) {
        const Round r = PlayAndRecord(kRate * 5 / 2, 700, 400);
        ASSERT_TRUE(r.why.empty()) << r.why;
        const size_t from = 2 * kLeadInFrames;
        const size_t at = Find(r.got, r.signal, from);
        if (at == std::string::npos) {
            detail = "the document is not in the recording";
            continue;
        }
        const size_t before = Matching(r.got, at, r.signal, from) & ~size_t(1);
        ASSERT_LT(before, r.signal.size() - from) << "no pause in the recording";
        // The null sink renders ahead and does not rewind at a pause, so up to a few of its periods around the
        // pause may be lost or heard early: the rest is looked for in 10 ms steps within 100 ms.
        size_t resumeFrom = 0, resumedAt = std::string::npos;
        for (size_t skip = 0; skip <= kRate / 10 && resumedAt == std::string::npos; skip += kRate / 100) {
            resumeFrom = from + before + 2 * skip;
            resumedAt = Find(r.got, r.signal, resumeFrom, at + before);
        }
        if (resumedAt == std::string::npos) {
            detail = "the rest of the document is not in the recording";
            continue;
        }
        size_t silence = 0;
        for (size_t i = at + before, run = 0; i < resumedAt; ++i)
            silence = std::max(silence, run = r.got[i] ? 0 : run + 1);
        const size_t after = Matching(r.got, resumedAt, r.signal, resumeFrom);
        // The sleep between the two calls may last longer on a busy machine: the gap is held to the pause the device
        // had, not to the one asked for.
        if (silence / 2 + kRate / 7 > r.pausedAtLeast && silence / 2 < r.pausedAtMost + kRate / 4 &&
            after == r.signal.size() - resumeFrom)
            return;
        detail = "a silence of " + std::to_string(silence / 2) + " frames for a pause of " +
                 std::to_string(r.pausedAtLeast) + " to " + std::to_string(r.pausedAtMost) + "; " +
                 std::to_string(after) + " of " + std::to_string(r.signal.size() - resumeFrom) + " samples after it";
    }
    FAIL() << detail;
}

} // namespace

// A document whose level steps up at 2 s: the position moves smoothly while it plays (not in steps of the two-second
// play buffers), and each display shows the level of the sample at the position it shows, quiet before the step and
// loud after it.
TEST_F(PlaybackPulse, PositionAndMeterFollowALevelStepAtTwoSeconds) {
    SetWaveBackend(nullptr);
    const int device = FindWaveDevice(CurrentWaveBackend(), "pulse");
    ASSERT_GE(device, 0) << "ALSA's pulse plug-in (libasound2-plugins) is missing";
    constexpr int16_t kQuiet = 328, kLoud = 16384; // -40 and -6 dBFS, levels 46 and 12 by the meter's formula
    const int64_t step = 2 * kRate * 4;
    std::vector<int16_t> signal(size_t(4 * kRate * 2), kQuiet);
    std::fill(signal.begin() + step / 2, signal.end(), kLoud);
    ScriptedPrompts prompts;
    PlaybackEngine engine(prompts);
    struct Shown {
        int64_t position;
        int32_t left, right;
    };
    std::vector<Shown> shown;
    int32_t left = -1, right = -1;
    PlayDisplay display;
    display.ShowLevels = [&](int32_t l, int32_t r) { left = l, right = r; };
    display.ShowCursor = [&](int64_t p) {
        if (p >= 0) shown.push_back({p, left, right});
    };
    engine.SetDisplay(display);
    PlayDocument d(prompts);
    ASSERT_TRUE(d.open(Bytes(signal), MakeWaveFormat(kRate, 2, 16), true));
    ASSERT_TRUE(d.doc.Play(&engine, device, true, vfByte, nullptr));
    ASSERT_TRUE(playtest::RunUntilIdle(engine, nullptr, 0, 30000));
    ASSERT_FALSE(shown.empty());
    int before = 0, after = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        SCOPED_TRACE(testing::Message() << "position " << s.position);
        if (i > 0) { EXPECT_GE(s.position, shown[i - 1].position); }
        if (s.position == 0) continue; // nothing played yet: the meter may still be at its floor
        const int32_t expected = s.position < step ? 46 : 12;
        EXPECT_EQ(s.left, expected);
        EXPECT_EQ(s.right, expected);
        if (s.position > 0 && s.position < step / 2) ++before;
        if (s.position > step && s.position < step * 3 / 2) ++after;
    }
    // In the first second on each side a display every 8 ms gives about 125; a position that waits for a whole
    // two-second play buffer to enter the device gives none before the step.
    EXPECT_GE(before, 5);
    EXPECT_GE(after, 5);
}
