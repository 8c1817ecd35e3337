// The recording engine on the fake wave device: its virtual clock decides when buffers fill, so every kept buffer
// can be checked sample by sample, whether the device finishes them one at a time or many at once.

#include "RecordingSession.h"
#include "FileSizeLimit.h"
#include "LockedFakeWaveBackend.h"
#include "QueuedRecordHost.h"
#include "RecordTestHost.h"
#include "ScriptedPrompts.h"
#include "TCueListManager.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "WaveFormat.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <random>

using namespace velmor;
using namespace velmor::record;
using namespace recordtest;
using platform::wave::FakeWaveControl;
using platform::wave::LockedFakeWaveBackend;

namespace {

// Each test body gets a new fixture, so all members below start fresh; tests that build more than
// one session in a loop reset the shared pieces (result, clock count, capture offset) themselves.
class RecordingFake : public ::testing::Test {
protected:
    RecordingFake() {
        // The session keeps references to host, prompts, cues and the backend. Members are
        // destroyed in reverse order of declaration, and session is declared last, so it goes
        // first while everything it refers to still exists.
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        // The lambda reads freeSpace when it is called, not when it is set. Changing the field
        // before PrepareRecording therefore changes what the space check sees; the default of 1
        // TiB always passes.
        session->SetFreeSpaceProbe([this](const std::string&) { return std::optional<uint64_t>(freeSpace); });
    }
    ~RecordingFake() override {
        // Tests that reset session to null skip the Stop, and the drain predicate then ends at
        // once. Otherwise the host is drained for up to ten seconds until the recording is no
        // longer active, before any member goes away.
        if (session) session->Stop();
        host.drainUntil([&] { return !session || !session->RecordingActive(); }, std::chrono::seconds(10));
    }

    // The rate is passed as text because the session parses frequencyText itself. With the
    // defaults (22050 Hz, stereo, 16 bits) a frame is 4 bytes.
    RecordRequest named(const std::string& name, int rate = 22050, int channels = 2, int bits = 16) {
        RecordRequest r;
        r.namedFile = true;
        r.fileName = folder.str(name);
        r.frequencyText = std::to_string(rate);
        r.channels = uint32_t(channels);
        r.bitsPerSample = uint32_t(bits);
        return r;
    }
    void setSource(std::vector<uint8_t> bytes) {
        // The fake's control block is changed only inside withControl, under the backend's lock,
        // because the device side reads captureSource while it fills buffers.
        backend->withControl([&](FakeWaveControl& c) { c.captureSource = std::move(bytes); });
    }
    // These three read the session's chosen format and sizes, so they are meaningful only after
    // PrepareRecording. At the default format, bufferFrames is 4408 / 4 = 1102.
    uint32_t frameBytes() const { return session->RecordFormat().BlockAlign; }
    uint32_t bufferBytes() const { return session->Sizes().bufferSize; }
    uint32_t bufferFrames() const { return bufferBytes() / frameBytes(); }

    // Moves the clock by frames and waits until the engine has taken every buffer filled by then.
    void advanceFrames(uint64_t frames) {
        // advanced counts frames since the clock last started; tests that rebuild the session set
        // it back to 0.
        backend->advance(frames);
        advanced += frames;
        // Integer division counts only completed buffers, so a trailing partial buffer is not
        // waited for. For example, 2500 frames at 1102 per buffer gives 2.
        const uint64_t filled = advanced / bufferFrames();
        // A timeout fails here, and a fatal assertion inside a void helper only returns from the
        // helper. That is why callers check HasFatalFailure afterwards.
        ASSERT_TRUE(host.drainUntil([&] { return session->ProcessedBuffers() >= filled; }))
            << "the engine took " << session->ProcessedBuffers() << " of " << filled << " buffers";
    }
    // Whole buffers, in bursts of random size (some ending inside a buffer) that end exactly at the last one.
    void advanceBuffers(uint64_t buffers, std::mt19937& random) {
        // The target starts from the last completed buffer boundary and adds the requested
        // buffers. From advanced = 1500, asking for 3 buffers gives (1 + 3) × 1102 = 4408 frames.
        const uint64_t target = (advanced / bufferFrames() + buffers) * bufferFrames();
        while (advanced < target) {
            // A burst is anywhere from one frame to sixty buffers. Some bursts stop inside a
            // buffer and others complete dozens at once; the min below keeps the last burst from
            // passing the target.
            const uint64_t burst = std::uniform_int_distribution<uint64_t>(1, 60 * uint64_t(bufferFrames()))(random);
            advanceFrames(std::min(burst, target - advanced));
            // Stops the loop as soon as an advanceFrames assertion has failed, instead of
            // advancing a broken run.
            if (HasFatalFailure()) return;
        }
    }
    void stopAndWait() {
        session->Stop();
        // Stop only asks the session to end; waitFinished waits for the host to receive the final
        // result.
        ASSERT_TRUE(host.waitFinished());
    }

    std::shared_ptr<LockedFakeWaveBackend> backend = std::make_shared<LockedFakeWaveBackend>(1);
    ScriptedPrompts prompts;
    TCueListManager cues{prompts};
    TestRecordHost host;
    velmor::test::TestFolder folder{"record"};
    // 2^40 bytes, far above the one-megabyte minimum that PrepareRecording checks.
    uint64_t freeSpace = uint64_t(1) << 40;
    uint64_t advanced = 0;
    std::unique_ptr<RecordingSession> session;
};

std::string bytesOf(const std::vector<uint8_t>& v, uint64_t from, uint64_t count) {
    // Builds a string of count bytes from the given offset, so whole recordings can be compared
    // and concatenated as strings.
    return std::string(reinterpret_cast<const char*>(v.data()) + from, count);
}

// Minutes of virtual time with Ready, pauses and splits; one part name is taken beforehand and must be skipped.
TEST_F(RecordingFake, EveryKeptBufferLandsOnceInOrderAcrossPartsAndPauses) {
    // Ready and Pause both call Pause(), so their buffers are captured but not kept. Rec and
    // RecSplit call Start(), and RecSplit also asks for a new part.
    enum Act { Ready, Rec, Pause, RecSplit };
    // The counts add up to 2660 buffers. The Ready and Pause entries (37 + 123 + 20 + 1 = 181) are
    // dropped, which leaves 2479 kept buffers.
    const std::vector<std::pair<Act, int>> script = {{Ready, 37},     {Rec, 300},      {Pause, 123}, {Rec, 161},
                                                     {RecSplit, 555}, {Pause, 20},     {Rec, 79},    {RecSplit, 900},
                                                     {Rec, 81},       {RecSplit, 400}, {Pause, 1},   {Rec, 3}};
    uint32_t total = 0;
    for (const auto& [act, buffers] : script) total += uint32_t(buffers);
    // The source covers two buffers beyond the script, so the half buffer advanced before Stop
    // still has frames to capture.
    setSource(countingFrames(0, (total + 2) * 1102));
    // This file already exists, so when the second split asks for the name rec-2.wav the session
    // must move on to rec-3.wav and leave this file alone.
    velmor::test::writeFile(folder / "rec-2.wav", "not ours");
    // Cues at the recording's length every 250 buffers; the question at the end is answered Yes.
    host.onBuffer = [&](const RecordBufferNotice& n) {
        int32_t index;
        // Cues are added only for kept buffers. Their position is keptBytes, the recording's
        // running length in bytes, not the device's frame count.
        if (n.keep && host.notices.size() % 250 == 0) cues.RecordAdd({"", int32_t(n.keptBytes), 0, 0, "", ""}, index);
    };
    // The only question expected is the one at the end about keeping the cues (checked below);
    // answering Yes makes the cue files get written.
    prompts.answer(PromptAnswer::Yes);

    ASSERT_TRUE(session->PrepareRecording(named("rec.wav")));
    ASSERT_EQ(bufferFrames(), 1102u); // 22050 Hz stereo 16 bits: 4410 bytes less the odd half frame
    // A fixed seed repeats the same burst pattern on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::string expected;
    uint64_t buffer = 0;
    int splits = 0;
    for (const auto& [act, buffers] : script) {
        // The state is changed before the clock moves, so every buffer of this step is filled
        // under the new state.
        if (act == Ready || act == Pause) session->Pause();
        if (act == Rec || act == RecSplit) session->Start();
        if (act == RecSplit) {
            session->RequestSplit();
            ++splits;
        }
        advanceBuffers(uint64_t(buffers), random);
        ASSERT_FALSE(HasFatalFailure());
        // Frames are numbered from the global buffer index, skipped buffers included. The first
        // Rec step, for example, starts at buffer 37, which is frame 40774. That leaves gaps where
        // the paused buffers were.
        if (act == Rec || act == RecSplit)
            expected += bytesOf(countingFrames(uint32_t(buffer * 1102), uint32_t(buffers) * 1102), 0,
                                uint64_t(buffers) * 1102 * 4);
        // Counts every filled buffer, kept or not; the total of 2660 is checked against the number
        // of notices at the end.
        buffer += uint64_t(buffers);
    }
    advanceFrames(bufferFrames() / 2); // the buffer being filled at Stop is not the recording's
    stopAndWait();
    ASSERT_TRUE(host.result->ok);
    // 2479 kept buffers of 4408 bytes each gives 10,927,432 bytes.
    EXPECT_EQ(host.result->keptBytes, expected.size());
    EXPECT_EQ(session->KeptBytes(), expected.size());

    // rec-2.wav is missing from this list because the session had to skip that name.
    const std::vector<std::string> names = {"rec.wav", "rec-1.wav", "rec-3.wav", "rec-4.wav"};
    // Three RecSplit steps give four parts.
    ASSERT_EQ(host.result->parts.size(), size_t(splits) + 1);
    std::string all;
    // partStart is each part's byte offset within the concatenation of all parts, the same scale
    // as the cue positions.
    uint64_t partStart = 0;
    TCueList allCues;
    cues.RecordGetList(allCues);
    for (size_t p = 0; p < names.size(); ++p) {
        EXPECT_EQ(host.result->parts[p], folder.str(names[p]));
        const std::string data = checkedWavData(velmor::test::readFile(folder / names[p]), session->RecordFormat());
        // Every part holds whole buffers only, so a split always takes effect on a buffer
        // boundary.
        EXPECT_EQ(data.size() % bufferBytes(), 0u);
        // Each part's cue file holds its own cues only, counted from its start.
        TCueList own;
        // A cue belongs to the part whose byte range contains it. The last part also takes cues at
        // or past its end, since a cue placed at the recording's final length falls exactly there.
        for (const TCueItem& c : allCues)
            if (uint64_t(c.StartPos) >= partStart &&
                (p + 1 == names.size() || uint64_t(c.StartPos) < partStart + data.size()))
                own.push_back(c);
        const std::string vmk = CueFileNameOf(folder.str(names[p]));
        // A cue file exists next to a part exactly when that part has cues of its own.
        ASSERT_EQ(std::filesystem::exists(vmk), !own.empty()) << vmk;
        if (!own.empty()) {
            TCueListManager reader(prompts);
            reader.SetCurrentWave(1);
            ASSERT_TRUE(reader.LoadFromFile(vmk));
            TCueList got;
            reader.GetList(got);
            ASSERT_EQ(got.size(), own.size());
            // Positions in each cue file are relative to the start of its own part.
            for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(uint64_t(got[i].StartPos), own[i].StartPos - partStart);
        }
        all += data;
        partStart += data.size();
    }
    EXPECT_EQ(velmor::test::readFile(folder / "rec-2.wav"), "not ours");
    ASSERT_EQ(all.size(), expected.size());
    // A plain == is used so that a mismatch does not make gtest print two strings of about ten
    // megabytes.
    EXPECT_TRUE(all == expected) << "the recorded samples differ from the kept buffers";
    EXPECT_GT(allCues.size(), 3u);
    // This is the cue question answered Yes. No overwrite question appears, because rec.wav did
    // not exist beforehand.
    EXPECT_EQ(prompts.texts(), QStringList{"录音过程中产生了时间标记，是否保存？"});
    // One notice arrives per filled buffer, kept or not. The half buffer that was pending at Stop
    // gets none.
    EXPECT_EQ(host.notices.size(), buffer);
}

// Loud and silent 50 ms buffers (8000 Hz mono: 400 frames each) at a threshold of -40 dB with 100 ms kept after
// sound.
TEST_F(RecordingFake, VoiceActivationKeepsTheTailAfterSound) {
    // The two literals join into "SsssssS": buffer 0 is loud, buffers 1 to 5 are quiet, and buffer
    // 6 is loud.
    const std::string pattern = "Sssss"
                                "sS";
    std::vector<uint8_t> source;
    for (char c : pattern)
        for (int i = 0; i < 400; ++i) {
            // Loud samples alternate ±12000; quiet ones cycle from -3 to 3. Each sample is stored
            // little-endian, low byte first.
            const int16_t v = c == 'S' ? int16_t(i % 2 ? 12000 : -12000) : int16_t(i % 7 - 3);
            source.push_back(uint8_t(v & 0xFF));
            source.push_back(uint8_t((v >> 8) & 0xFF));
        }
    setSource(source);
    ASSERT_TRUE(session->PrepareRecording(named("voice.wav", 8000, 1, 16)));
    ASSERT_EQ(bufferBytes(), 800u);
    // Voice activation is set after Ready and before Start, so it applies from the first buffer
    // that can be kept.
    session->SetVoiceActivation(true, -40, 100);
    session->Start();
    std::mt19937 random(3);
    advanceBuffers(pattern.size(), random);
    stopAndWait();

    std::string expected, flags;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only buffers 4 and 5 are dropped: the quiet buffers right after the loud one are kept as
        // its tail, and buffer 6 is kept for its own sound.
        const bool keep = i != 4 && i != 5;
        if (keep) expected += bytesOf(source, i * 800, 800);
        // Each buffer becomes two characters: S or s from the notice's sound flag, then + or -
        // from its keep flag.
        flags += std::string(1, host.notices[i].sound ? 'S' : 's') + (host.notices[i].keep ? "+" : "-");
    }
    EXPECT_EQ(flags, "S+s+s+s+s-s-S+");
    // Five kept buffers of 800 bytes each.
    EXPECT_EQ(session->KeptBytes(), 5u * 800);
    EXPECT_EQ(checkedWavData(velmor::test::readFile(folder / "voice.wav"), session->RecordFormat()), expected);
}

// 80 buffers fill one half exactly: whether the engine took them before the Stop or only after it, each is
// written once.
TEST_F(RecordingFake, EightyBuffersThenStopWritesEachOnce) {
    // With caughtUp, the engine is drained after the clock moves, before Stop. Without it, the
    // clock jumps 80 buffers and Stop follows immediately, so the engine meets every finished
    // buffer at once.
    for (const bool caughtUp : {true, false}) {
        SCOPED_TRACE(caughtUp ? "taken before the stop" : "all finished at once, then the stop");
        // Each run gets a fresh session; the old result is cleared so the checks read only this
        // run's outcome.
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        host.result.reset();
        // advanced must start from zero again, because advanceFrames derives the number of filled
        // buffers from it.
        advanced = 0;
        // The fake's capture starts again at the source's first frame, matching countingFrames(0,
        // …) below.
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
        // 80 × 4408 = 352,640 bytes, which is exactly the 80 buffers and nothing from the
        // unfinished buffer.
        EXPECT_EQ(data.size(), 80u * 4408);
    }
}

TEST_F(RecordingFake, StopDuringReadyLeavesAnEmptyWav) {
    setSource(countingFrames(0, 10 * 1102));
    ASSERT_TRUE(session->PrepareRecording(named("empty.wav")));
    // Five buffers fill while the session is still in Ready (Start is never called), so none of
    // them is kept.
    advanceFrames(5 * 1102);
    stopAndWait();
    const std::string file = velmor::test::readFile(folder / "empty.wav");
    // Only the 56-byte header is left. The field at offset 4 is the file size minus 8, and the
    // data size at offset 52 is zero.
    ASSERT_EQ(file.size(), 56u);
    EXPECT_EQ(le32(file, 4), 48u);
    EXPECT_EQ(le32(file, 52), 0u);
    EXPECT_TRUE(host.result->ok);
    // No cues were added, so no question is asked.
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(RecordingFake, TemporaryRecordingIsBarePcmUnderAReservedName) {
    setSource(countingFrames(0, 200 * 1102));
    RecordRequest r = named("unused");
    // Without a named file, the file name is not used and the recording goes into tempFolder
    // instead.
    r.namedFile = false;
    r.tempFolder = folder.str("tmp");
    ASSERT_TRUE(session->PrepareRecording(r));
    session->Start();
    std::mt19937 random(1);
    advanceBuffers(170, random);
    stopAndWait();
    ASSERT_TRUE(host.result->temporary);
    const std::string name = std::filesystem::path(host.result->recordedFileName).filename().string();
    // Only the length and the QZ_ prefix are fixed; the remaining characters vary.
    EXPECT_EQ(name.size(), std::string("QZ_ABCDE.TMP").size());
    EXPECT_EQ(name.substr(0, 3), "QZ_");
    EXPECT_EQ(std::filesystem::path(host.result->recordedFileName).parent_path(), folder / "tmp");
    const std::string data = velmor::test::readFile(host.result->recordedFileName);
    // The whole temporary file is compared with the raw samples, so it holds bare PCM with no
    // header in front.
    EXPECT_TRUE(data == bytesOf(countingFrames(0, 170 * 1102), 0, 170 * 1102 * 4));
}

// The first 56 bytes and the size of a file too large to read in a test (its data is mostly a hole).
std::string headOf(const std::filesystem::path& file, uint64_t& size) {
    // The size comes from the file system; only the first 56 bytes are read, never the data.
    size = std::filesystem::file_size(file);
    std::ifstream in(file, std::ios::binary);
    std::string head(56, '\0');
    in.read(head.data(), 56);
    return head;
}

TEST_F(RecordingFake, DeviceErrorsDuringCaptureEndTheLoopAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        std::function<void(LockedFakeWaveBackend&)> arm;
        QString text;
    };
    // Armed after Ready: the first half goes back to the device once written, header 1 first, so the seventh
    // prepare from then on is header 7's.
    const Case cases[] = {
        {"header 7 fails to prepare again", [](LockedFakeWaveBackend& b) { b.failInputPrepareAfter(6, 7); },
         "Error Session: 2,7"},
        {"giving back fails",
         [](LockedFakeWaveBackend& b) { b.withControl([](FakeWaveControl& f) { f.failAddBuffer = 1033; }); },
         "Error Session: 3,1033"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        host.result.reset();
        prompts.clear();
        backend->withControl([](FakeWaveControl& f) { f.captureOffset = 0; });
        setSource(countingFrames(0, 200 * 1102));
        ASSERT_TRUE(session->PrepareRecording(named(std::string(c.name) + ".wav")));
        // The fault is armed after Ready and before Start, so the counts in the comment above
        // start from the Start.
        c.arm(*backend);
        session->Start();
        // No Stop is called; the device error alone has to end the capture loop.
        backend->advance(100 * 1102);
        ASSERT_TRUE(host.waitFinished());
        ASSERT_EQ(prompts.asked().size(), 1u);
        EXPECT_EQ(prompts.asked()[0].request.caption, "Error");
        // The number after the comma is the code set in the fake for that case: 7 for the prepare
        // failure and 1033 for the add failure.
        EXPECT_EQ(prompts.asked()[0].request.text, c.text);
        // The first half was written before it went back to the device; the file is finished with its header.
        const std::string data =
            checkedWavData(velmor::test::readFile(folder / (std::string(c.name) + ".wav")), session->RecordFormat());
        // Only the first 80 buffers are in the file; nothing after the failure was written.
        EXPECT_TRUE(data == bytesOf(countingFrames(0, 80 * 1102), 0, 80 * 1102 * 4));
        // ok stays true, because the file that was written was finished correctly despite the
        // device failure.
        EXPECT_TRUE(host.result->ok);
        EXPECT_FALSE(session->RecordingActive());
        // in is the fake's open input stream; null means the session closed the device after the
        // error.
        backend->withControl([](FakeWaveControl& f) { EXPECT_EQ(f.in, nullptr) << "the device is still open"; });
    }
}

TEST_F(RecordingFake, AFullDiskStopsCleanlyWithWholeFramesAndAMatchingHeader) {
    setSource(countingFrames(0, 200 * 1102));
    ASSERT_TRUE(session->PrepareRecording(named("full.wav")));
    session->Start();
    {
        // The limit allows the 56-byte header, five buffers and 3 more bytes (22,099 in all). The
        // sixth buffer's write therefore fails part-way, with less than a frame written. The limit
        // ends with this block, before the file is read back.
        velmor::test::FileSizeLimit limit(56 + 5 * 4408 + 3);
        ASSERT_TRUE(limit.active());
        backend->advance(120 * 1102);
        ASSERT_TRUE(host.waitFinished());
    }
    EXPECT_FALSE(host.result->ok);
    EXPECT_EQ(prompts.texts(), QStringList{"保存文件出错！"});
    const std::string data = checkedWavData(velmor::test::readFile(folder / "full.wav"), session->RecordFormat());
    // The 3 stray bytes are cut off: the data holds whole frames only, and the header matches
    // them.
    EXPECT_EQ(data.size(), 5u * 4408);
    EXPECT_TRUE(data == bytesOf(countingFrames(0, 5 * 1102), 0, 5 * 4408));
}

TEST_F(RecordingFake, ReadyIsRefusedBelowOneMegabyteFree) {
    // One byte under 1 MiB is refused and exactly 1,048,576 bytes is accepted, so the bound is
    // inclusive.
    for (const uint64_t space : {uint64_t(1024 * 1024 - 1), uint64_t(1024 * 1024)}) {
        SCOPED_TRACE(space);
        freeSpace = space;
        prompts.clear();
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        std::string asked;
        // The probe records the folder it is asked about, so the test can check that the
        // recording's own folder is the one measured.
        session->SetFreeSpaceProbe([&](const std::string& f) {
            asked = f;
            return std::optional<uint64_t>(freeSpace);
        });
        const bool enough = space >= 1024 * 1024;
        EXPECT_EQ(session->PrepareRecording(named("space.wav")), enough);
        EXPECT_EQ(prompts.texts(), enough ? QStringList{} : QStringList{"已经没有可用的磁盘空间了！"});
        EXPECT_EQ(std::filesystem::exists(folder / "space.wav"), enough);
        // A successful PrepareRecording already starts the input device: Ready captures buffers
        // without keeping them.
        EXPECT_EQ(backend->inputRunning(), enough);
        // The measured space is stored even when the request is refused.
        EXPECT_EQ(session->FreeSpaceAtStart(), space);
        EXPECT_EQ(asked, folder.str()) << "the recording's own folder counts";
        // The session is destroyed first so that it closes the file before the file is removed.
        session.reset();
        std::filesystem::remove(folder / "space.wav");
    }
}

TEST_F(RecordingFake, FormatTextsAreCheckedBeforeAnythingOpens) {
    struct Case {
        const char* text;
        int channels, bits;
        bool valid;
    };
    // Non-numeric text, empty text, zero, negative numbers, trailing letters and 19 are all
    // refused. 20 is accepted, and so is a number with surrounding spaces, which puts the lower
    // bound at 20 Hz.
    const Case cases[] = {{"abc", 2, 16, false},    {"", 2, 16, false},  {"0", 1, 8, false}, {"-5", 1, 8, false},
                          {"44100x", 2, 16, false}, {"19", 1, 8, false}, {"20", 1, 8, true}, {" 11025 ", 1, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompts.clear();
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        // 1 GiB free, so only the frequency text can make PrepareRecording fail.
        session->SetFreeSpaceProbe([](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 30); });
        RecordRequest r = named("fmt.wav", 0, c.channels, c.bits);
        r.frequencyText = c.text;
        EXPECT_EQ(session->PrepareRecording(r), c.valid);
        EXPECT_EQ(prompts.texts(), c.valid ? QStringList{} : QStringList{"无效数值"});
        // An invalid text is refused before the file is created.
        EXPECT_EQ(std::filesystem::exists(folder / "fmt.wav"), c.valid);
        session.reset();
        std::filesystem::remove(folder / "fmt.wav");
    }
    // Above 48000 Hz the user decides.
    prompts.clear();
    session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
    prompts.answer(PromptAnswer::No);
    // Answering No to the question about rates above 48000 refuses the request, and no file is
    // created.
    EXPECT_FALSE(session->PrepareRecording(named("fast.wav", 48001)));
    EXPECT_EQ(prompts.texts(), QStringList{"你设定了大于48000赫兹的录音频率，有可能录音的结果不正确，是否继续？"});
    EXPECT_FALSE(std::filesystem::exists(folder / "fast.wav"));
}

TEST_F(RecordingFake, AnExistingFileIsReplacedOnlyWhenConfirmedAndNeverWrittenThrough) {
    velmor::test::writeFile(folder / "old.wav", "old recording");
    // Answering No to the overwrite question refuses the recording, and the old content stays.
    prompts.answer(PromptAnswer::No);
    EXPECT_FALSE(session->PrepareRecording(named("old.wav")));
    EXPECT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(velmor::test::readFile(folder / "old.wav"), "old recording");

    // Just confirmed in the save dialog: no second question. A link is replaced, not followed.
    velmor::test::writeFile(folder / "target", "someone else's");
    std::filesystem::create_symlink(folder / "target", folder / "link.wav");
    prompts.clear();
    RecordRequest r = named("link.wav");
    // Set when the user already confirmed the replacement elsewhere, so PrepareRecording asks
    // nothing.
    r.overwriteConfirmed = true;
    ASSERT_TRUE(session->PrepareRecording(r));
    // Stopping straight from Ready leaves a header-only file.
    stopAndWait();
    EXPECT_TRUE(prompts.texts().isEmpty());
    // The link itself is replaced by a regular 56-byte file, and the file it pointed to is
    // untouched.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "link.wav"));
    EXPECT_EQ(std::filesystem::file_size(folder / "link.wav"), 56u);
    EXPECT_EQ(velmor::test::readFile(folder / "target"), "someone else's");
}

TEST_F(RecordingFake, SetUpFailuresShowTheirMessageAndLeaveNothingOpen) {
    struct Case {
        const char* name;
        std::function<void(FakeWaveControl&, RecordRequest&)> arrange;
        QString text;
    };
    const Case cases[] = {
        {"no such folder", [&](FakeWaveControl&, RecordRequest& r) { r.fileName = folder.str("none/x.wav"); },
         "录音文件名无效，请修正！"},
        {"schedule running",
         [&](FakeWaveControl&, RecordRequest& r) {
             // The same bad folder, but with scheduleRunning set the failure shows no box; the
             // empty text below stands for that.
             r.fileName = folder.str("none/x.wav");
             r.scheduleRunning = true;
         },
         ""},
        {"device refused", [](FakeWaveControl& f, RecordRequest&) { f.failOpen = 4; },
         "无法打开输入设备，请检查设定。"},
        {"prepare refused", [](FakeWaveControl& f, RecordRequest&) { f.failPrepare = 7; }, "第一录音缓冲区准备出错。"},
        {"add refused", [](FakeWaveControl& f, RecordRequest&) { f.failAddBuffer = 7; }, "添加第一缓冲区出错。"},
        {"start refused", [](FakeWaveControl& f, RecordRequest&) { f.failStart = 1; }, "未能开始录音。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        session->SetFreeSpaceProbe([](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 30); });
        RecordRequest r = named("setup.wav");
        // arrange runs under the fake's lock, so a case can set a failure code on the device,
        // change the request, or both.
        backend->withControl([&](FakeWaveControl& f) { c.arrange(f, r); });
        EXPECT_FALSE(session->PrepareRecording(r));
        backend->withControl([](FakeWaveControl& f) {
            // Every failure code is cleared so the next case starts clean, and in the same locked
            // call the input stream must already be closed.
            f.failOpen = f.failPrepare = f.failAddBuffer = f.failStart = 0;
            EXPECT_EQ(f.in, nullptr) << "the input stream is still open";
        });
        // An empty expected text means no prompt at all.
        EXPECT_EQ(prompts.texts(), c.text.isEmpty() ? QStringList{} : QStringList{c.text});
        EXPECT_FALSE(session->RecordingActive());
        session.reset();
        std::filesystem::remove(folder / "setup.wav");
    }
}

// The size guards, with the recording counted as long under way (the file holds a hole up to there).
TEST_F(RecordingFake, NamedRecordingsSplitOrStopBeforeFourGigabytes) {
    // Starts at a frame boundary that leaves room for exactly three buffers before
    // kMaxWavFileBytes. The 2 bytes subtracted plus rounding down to a multiple of 4 leave less
    // than one extra frame of room, so a fourth buffer does not fit.
    const uint64_t start = (kMaxWavFileBytes - kWavHeaderBytes - 3 * 4408 - 2) / 4 * 4;
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "stop");
        session = std::make_unique<RecordingSession>(host, prompts, cues, *backend);
        host.result.reset();
        prompts.clear();
        backend->withControl([](FakeWaveControl& f) { f.captureOffset = 0; });
        setSource(countingFrames(0, 100 * 1102));
        RecordRequest r = named(split ? "big-split.wav" : "big.wav");
        r.splitAtLimit = split;
        ASSERT_TRUE(session->PrepareRecording(r));
        // The counters begin as if start bytes had already been recorded before the first buffer.
        session->StartCountersAtForTest(start);
        session->Start();
        // In the stop variant the session ends by itself after three buffers. In the split variant
        // it moves to a second part and keeps going until Stop.
        backend->advance(80 * 1102);
        if (split) {
            // All 80 buffers must have been taken before Stop, so the second part ends up with 77.
            ASSERT_TRUE(host.drainUntil([&] { return session->ProcessedBuffers() >= 80; }));
            session->Stop();
        }
        ASSERT_TRUE(host.waitFinished());
        uint64_t size = 0;
        const std::string head = headOf(folder / r.fileName, size);
        EXPECT_EQ(size, 56 + start + 3 * 4408);
        EXPECT_LE(size, kMaxWavFileBytes);
        // The header has to agree with the size: file size minus 8 at offset 4, the frame count
        // (data / 4) at 44, and the data size at 52.
        EXPECT_EQ(le32(head, 4), size - 8);
        EXPECT_EQ(le32(head, 44), (size - 56) / 4);
        EXPECT_EQ(le32(head, 52), size - 56);
        if (split) {
            EXPECT_TRUE(prompts.texts().isEmpty());
            ASSERT_EQ(host.result->parts.size(), 2u);
            const std::string data =
                checkedWavData(velmor::test::readFile(host.result->parts[1]), session->RecordFormat());
            // The second part continues from frame 3 × 1102, right after the three buffers that
            // fit in the first part.
            EXPECT_TRUE(data == bytesOf(countingFrames(3 * 1102, 77 * 1102), 0, 77 * 4408));
        } else {
            EXPECT_EQ(prompts.texts(), QStringList{"录音文件已达到最大长度，录音已停止。"});
            EXPECT_EQ(host.result->parts.size(), 1u);
            // keptBytes includes the pretended start, not just the three buffers recorded in this
            // run.
            EXPECT_EQ(host.result->keptBytes, start + 3 * 4408);
        }
        // named() stores a full path, so fileName can be removed directly.
        std::filesystem::remove(r.fileName);
    }
}

TEST_F(RecordingFake, TemporaryRecordingsStopBeforeTheLargestDocument) {
    // The same room for three buffers, but measured against kMaxDocumentBytes and with no header,
    // since temporary recordings are bare PCM.
    const uint64_t start = (uint64_t(kMaxDocumentBytes) - 3 * 4408 - 2) / 4 * 4;
    setSource(countingFrames(0, 100 * 1102));
    RecordRequest r = named("unused");
    r.namedFile = false;
    r.tempFolder = folder.str("tmp");
    ASSERT_TRUE(session->PrepareRecording(r));
    session->StartCountersAtForTest(start);
    session->Start();
    backend->advance(80 * 1102);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(prompts.texts(), QStringList{"录音文件已达到最大长度，录音已停止。"});
    // The file is the pretended start plus three buffers, with nothing in front of the data.
    EXPECT_EQ(std::filesystem::file_size(host.result->recordedFileName), start + 3 * 4408);
    EXPECT_LE(host.result->keptBytes, uint64_t(kMaxDocumentBytes));
}

TEST_F(RecordingFake, LevelThreadDrivesMeterAndNoiseMeasurement) {
    std::vector<uint8_t> loud;
    // 40 buffers of stereo frames: the left channel alternates ±16000 and the right ±8000.
    for (int i = 0; i < 40 * 1102; ++i)
        for (int16_t v : {int16_t(i % 2 ? 16000 : -16000), int16_t(i % 2 ? 8000 : -8000)}) {
            loud.push_back(uint8_t(v & 0xFF));
            loud.push_back(uint8_t((v >> 8) & 0xFF));
        }
    setSource(loud);
    ASSERT_TRUE(session->PrepareRecording(named("meter.wav")));
    session->SetNoiseMeasuring(true);
    // No buffer has been measured yet, so the noise level still reads the floor of -96.
    EXPECT_EQ(session->NoiseLevelDB(), -96);
    session->Start();
    std::mt19937 random(5);
    advanceBuffers(20, random);
    // 16000 of 65535 is -12.2 dB; the other channel 6 dB below.
    ASSERT_TRUE(host.drainUntil([&] { return session->NoiseLevelDB() > -13; }));
    EXPECT_LT(session->NoiseLevelDB(), -12);
    // The meter shows positive numbers: 12 for the left channel and 18 for the right, which is 6
    // dB lower.
    ASSERT_TRUE(host.drainUntil([&] { return !host.levels.empty() && host.levels.back() == std::pair(12, 18); }));
    session->UpdateRecordDisplay();
    // The display shows the noise level with three decimals.
    EXPECT_EQ(host.noise, QString::number(session->NoiseLevelDB(), 'f', 3).toStdString());
    EXPECT_EQ(host.elapsed, "0:00:00:30"); // 20 buffers of 1102 frames: 0.9995 s, rounded to thirtieths
    stopAndWait();
    // Stopping resets the meter at least once.
    EXPECT_GE(host.meterResets, 1);
}

// Through the Qt event loop: notices arrive as queued calls on this thread, in order, and the end comes last.
TEST_F(RecordingFake, QueuedHostDeliversNoticesOnTheEventLoopThread) {
    struct Host : QueuedRecordHost {
        using QueuedRecordHost::QueuedRecordHost;
        void bufferProcessed(const RecordBufferNotice& n) override {
            // Every call has to arrive on the application's main thread, not the thread that
            // captures.
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            indexes.push_back(n.index);
        }
        void recordingFinished(const RecordResult& r) override { result = r; }
        std::vector<int> indexes;
        std::optional<RecordResult> result;
    };
    QObject context;
    // context is the parent the queued host's calls are attached to; it lives until the end of the
    // test.
    Host queued(&context);
    session = std::make_unique<RecordingSession>(queued, prompts, cues, *backend);
    session->SetFreeSpaceProbe([](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 30); });
    setSource(countingFrames(0, 200 * 1102));
    ASSERT_TRUE(session->PrepareRecording(named("queued.wav")));
    session->Start();
    backend->advance(150 * 1102); // the device holds 160 buffers at most
    QElapsedTimer clock;
    clock.start();
    while (queued.indexes.size() < 150 && clock.elapsed() < 60000) QCoreApplication::processEvents();
    // Stop comes only after all 150 notices were delivered, and the final result must still arrive
    // after them.
    session->Stop();
    while (!queued.result && clock.elapsed() < 60000) QCoreApplication::processEvents();
    ASSERT_TRUE(queued.result);
    ASSERT_EQ(queued.indexes.size(), 150u);
    // Indexes start at 1 and have no gaps, so the notices arrived in order.
    for (size_t i = 0; i < 150; ++i) EXPECT_EQ(queued.indexes[i], int(i) + 1);
    EXPECT_EQ(queued.result->keptBytes, 150u * 4408);
    // session is a fixture member and would outlive the local host it refers to, so it is
    // destroyed here while that host still exists.
    session.reset();
}

} // namespace
