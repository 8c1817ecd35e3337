// The recording engine on the fake wave device: its virtual clock decides when buffers fill, so every kept buffer
// can be checked sample by sample, whether the device finishes them one at a time or many at once.

#include "RecordingSession.h"
#include "LockedFakeWaveBackend.h"
#include "RecordTestHost.h"
#include "ScriptedPrompts.h"
#include "TCueListManager.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace velmor;
using namespace velmor::record;
using namespace recordtest;
using platform::wave::FakeWaveControl;
using platform::wave::LockedFakeWaveBackend;

namespace {

class RecordingFake : public ::testing::Test {
protected:
    RecordingFake() {
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        session->SetFreeSpaceProbe([this](const std::string&) { return std::optional<uint64_t>(freeSpace); });
    }
    ~RecordingFake() override {
        if (session) session->Stop();
        host.drainUntil([&] { return !session || !session->RecordingActive(); }, std::chrono::seconds(10));
    }

    RecordRequest named(const std::string& name, int rate = 22050, int channels = 2, int bits = 16) {
        RecordRequest r;
        r.namedFile = true;
        r.fileName = folder.str(name);
        r.frequencyText = std::to_string(rate);
        r.channelChoice = channels - 1;
        r.sampleChoice = bits / 8 - 1;
        return r;
    }
    void setSource(std::vector<uint8_t> bytes) {
        backend->withControl([&](FakeWaveControl& c) { c.captureSource = std::move(bytes); });
    }
    uint32_t frameBytes() const { return session->RecordFormat().BlockAlign; }
    uint32_t bufferBytes() const { return session->Sizes().bufferSize; }
    uint32_t bufferFrames() const { return bufferBytes() / frameBytes(); }

    // Moves the clock by frames and waits until the engine has taken every buffer filled by then.
    void advanceFrames(uint64_t frames) {
        backend->advance(frames);
        advanced += frames;
        const uint64_t filled = advanced / bufferFrames();
        ASSERT_TRUE(host.drainUntil([&] { return session->ProcessedBuffers() >= filled; }))
            << "the engine took " << session->ProcessedBuffers() << " of " << filled << " buffers";
    }
    // Whole buffers, in bursts of random size (some ending inside a buffer) that end exactly at the last one.
    void advanceBuffers(uint64_t buffers, std::mt19937& random) {
        const uint64_t target = (advanced / bufferFrames() + buffers) * bufferFrames();
        while (advanced < target) {
            const uint64_t burst = std::uniform_int_distribution<uint64_t>(1, 60 * uint64_t(bufferFrames()))(random);
            advanceFrames(std::min(burst, target - advanced));
            if (HasFatalFailure()) return;
        }
    }
    void stopAndWait() {
        session->Stop();
        ASSERT_TRUE(host.waitFinished());
    }

    std::shared_ptr<LockedFakeWaveBackend> backend = std::make_shared<LockedFakeWaveBackend>(1);
    ScriptedPrompts prompts;
    TCueListManager cues{prompts};
    TestRecordHost host;
    velmor::test::TestFolder folder{"record"};
    uint64_t freeSpace = uint64_t(1) << 40;
    uint64_t advanced = 0;
    std::unique_ptr<RecordingSession> session;
};

std::string bytesOf(const std::vector<uint8_t>& v, uint64_t from, uint64_t count) {
    return std::string(reinterpret_cast<const char*>(v.data()) + from, count);
}

// Minutes of virtual time with Ready, pauses and splits; one part name is taken beforehand and must be skipped.
TEST_F(RecordingFake, EveryKeptBufferLandsOnceInOrderAcrossPartsAndPauses) {
    enum Act { Ready, Rec, Pause, RecSplit };
    const std::vector<std::pair<Act, int>> script = {{Ready, 37},     {Rec, 300},      {Pause, 123}, {Rec, 161},
                                                     {RecSplit, 555}, {Pause, 20},     {Rec, 79},    {RecSplit, 900},
                                                     {Rec, 81},       {RecSplit, 400}, {Pause, 1},   {Rec, 3}};
    uint32_t total = 0;
    for (const auto& [act, buffers] : script) total += uint32_t(buffers);
    setSource(countingFrames(0, (total + 2) * 1102));
    velmor::test::writeFile(folder / "rec-2.wav", "not ours");
    // Cues at the recording's length every 250 buffers; the question at the end is answered Yes.
    host.onBuffer = [&](const RecordBufferNotice& n) {
        int32_t index;
        if (n.keep && host.notices.size() % 250 == 0) cues.RecordAdd({"", int32_t(n.keptBytes), 0, 0, "", ""}, index);
    };
    prompts.answer(PromptAnswer::Yes);

    ASSERT_TRUE(session->PrepareRecording(named("rec.wav")));
    ASSERT_EQ(bufferFrames(), 1102u); // 22050 Hz stereo 16 bits: 4410 bytes less the odd half frame
    std::mt19937 random(7);
    std::string expected;
    uint64_t buffer = 0;
    int splits = 0;
    for (const auto& [act, buffers] : script) {
        if (act == Ready || act == Pause) session->Pause();
        if (act == Rec || act == RecSplit) session->Start();
        if (act == RecSplit) {
            session->RequestSplit();
            ++splits;
        }
        advanceBuffers(uint64_t(buffers), random);
        ASSERT_FALSE(HasFatalFailure());
        if (act == Rec || act == RecSplit)
            expected += bytesOf(countingFrames(uint32_t(buffer * 1102), uint32_t(buffers) * 1102), 0,
                                uint64_t(buffers) * 1102 * 4);
        buffer += uint64_t(buffers);
    }
    advanceFrames(bufferFrames() / 2); // the buffer being filled at Stop is not the recording's
    stopAndWait();
    ASSERT_TRUE(host.result->ok);
    EXPECT_EQ(host.result->keptBytes, expected.size());
    EXPECT_EQ(session->KeptBytes(), expected.size());

    const std::vector<std::string> names = {"rec.wav", "rec-1.wav", "rec-3.wav", "rec-4.wav"};
    ASSERT_EQ(host.result->parts.size(), size_t(splits) + 1);
    std::string all;
    uint64_t partStart = 0;
    TCueList allCues;
    cues.RecordGetList(allCues);
    for (size_t p = 0; p < names.size(); ++p) {
        EXPECT_EQ(host.result->parts[p], folder.str(names[p]));
        const std::string data = checkedWavData(velmor::test::readFile(folder / names[p]), session->RecordFormat());
        EXPECT_EQ(data.size() % bufferBytes(), 0u);
        // Each part's cue file holds its own cues only, counted from its start.
        TCueList own;
        for (const TCueItem& c : allCues)
            if (uint64_t(c.StartPos) >= partStart &&
                (p + 1 == names.size() || uint64_t(c.StartPos) < partStart + data.size()))
                own.push_back(c);
        const std::string vmk = CueFileNameOf(folder.str(names[p]));
        ASSERT_EQ(std::filesystem::exists(vmk), !own.empty()) << vmk;
        if (!own.empty()) {
            TCueListManager reader(prompts);
            reader.SetCurrentWave(1);
            ASSERT_TRUE(reader.LoadFromFile(vmk));
            TCueList got;
            reader.GetList(got);
            ASSERT_EQ(got.size(), own.size());
            for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(uint64_t(got[i].StartPos), own[i].StartPos - partStart);
        }
        all += data;
        partStart += data.size();
    }
    EXPECT_EQ(velmor::test::readFile(folder / "rec-2.wav"), "not ours");
    ASSERT_EQ(all.size(), expected.size());
    EXPECT_TRUE(all == expected) << "the recorded samples differ from the kept buffers";
    EXPECT_GT(allCues.size(), 3u);
    EXPECT_EQ(prompts.texts(), QStringList{"录音过程中产生了时间标记，是否保存？"});
    EXPECT_EQ(host.notices.size(), buffer);
}

// Loud and silent 50 ms buffers (8000 Hz mono: 400 frames each) at a threshold of -40 dB with 100 ms kept after
// sound.
TEST_F(RecordingFake, VoiceActivationKeepsTheTailAfterSound) {
    const std::string pattern = "Sssss"
                                "sS";
    std::vector<uint8_t> source;
    for (char c : pattern)
        for (int i = 0; i < 400; ++i) {
            const int16_t v = c == 'S' ? int16_t(i % 2 ? 12000 : -12000) : int16_t(i % 7 - 3);
            source.push_back(uint8_t(v & 0xFF));
            source.push_back(uint8_t((v >> 8) & 0xFF));
        }
    setSource(source);
    ASSERT_TRUE(session->PrepareRecording(named("voice.wav", 8000, 1, 16)));
    ASSERT_EQ(bufferBytes(), 800u);
    session->SetVoiceActivation(true, -40, 100);
    session->Start();
    std::mt19937 random(3);
    advanceBuffers(pattern.size(), random);
    stopAndWait();

    std::string expected, flags;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool keep = i != 4 && i != 5;
        if (keep) expected += bytesOf(source, i * 800, 800);
        flags += std::string(1, host.notices[i].sound ? 'S' : 's') + (host.notices[i].keep ? "+" : "-");
    }
    EXPECT_EQ(flags, "S+s+s+s+s-s-S+");
    EXPECT_EQ(session->KeptBytes(), 5u * 800);
    EXPECT_EQ(checkedWavData(velmor::test::readFile(folder / "voice.wav"), session->RecordFormat()), expected);
}

// 80 buffers fill one half exactly: whether the engine took them before the Stop or only after it, each is
// written once.
TEST_F(RecordingFake, EightyBuffersThenStopWritesEachOnce) {
    for (const bool caughtUp : {true, false}) {
        SCOPED_TRACE(caughtUp ? "taken before the stop" : "all finished at once, then the stop");
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        host.result.reset();
        advanced = 0;
        backend->withControl([](FakeWaveControl& c) { c.captureOffset = 0; });
        setSource(countingFrames(0, 100 * 1102));
        ASSERT_TRUE(session->PrepareRecording(named(caughtUp ? "a.wav" : "b.wav")));
        session->Start();
        if (caughtUp)
            advanceFrames(80 * 1102);
        else
            backend->advance(80 * 1102);
        stopAndWait();
        const std::string data =
            checkedWavData(velmor::test::readFile(folder / (caughtUp ? "a.wav" : "b.wav")), session->RecordFormat());
        EXPECT_TRUE(data == bytesOf(countingFrames(0, 80 * 1102), 0, 80 * 1102 * 4));
        EXPECT_EQ(data.size(), 80u * 4408);
    }
}

TEST_F(RecordingFake, StopDuringReadyLeavesAnEmptyWav) {
    setSource(countingFrames(0, 10 * 1102));
    ASSERT_TRUE(session->PrepareRecording(named("empty.wav")));
    advanceFrames(5 * 1102);
    stopAndWait();
    const std::string file = velmor::test::readFile(folder / "empty.wav");
    ASSERT_EQ(file.size(), 56u);
    EXPECT_EQ(le32(file, 4), 48u);
    EXPECT_EQ(le32(file, 52), 0u);
    EXPECT_TRUE(host.result->ok);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(RecordingFake, TemporaryRecordingIsBarePcmUnderAReservedName) {
    setSource(countingFrames(0, 200 * 1102));
    RecordRequest r = named("unused");
    r.namedFile = false;
    r.tempFolder = folder.str("tmp");
    ASSERT_TRUE(session->PrepareRecording(r));
    session->Start();
    std::mt19937 random(1);
    advanceBuffers(170, random);
    stopAndWait();
    ASSERT_TRUE(host.result->temporary);
    const std::string name = std::filesystem::path(host.result->recordedFileName).filename().string();
    EXPECT_EQ(name.size(), std::string("QZ_ABCDE.TMP").size());
    EXPECT_EQ(name.substr(0, 3), "QZ_");
    EXPECT_EQ(std::filesystem::path(host.result->recordedFileName).parent_path(), folder / "tmp");
    const std::string data = velmor::test::readFile(host.result->recordedFileName);
    EXPECT_TRUE(data == bytesOf(countingFrames(0, 170 * 1102), 0, 170 * 1102 * 4));
}

} // namespace
