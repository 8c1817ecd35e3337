// The engine on real ALSA devices. The file PCM delivers an input file infinitely fast: the engine can never keep
// up, the device drops what finds no buffer, and still every recorded buffer must be an exact piece of the input,
// in order, none twice. The private PulseAudio records in real time what a player
// sends to its null sink, and the recording must hold it bit for bit.

#include "AlsaTestConfig.h"
#include "AlsaWaveBackend.h"
#include "PulseTestDaemon.h"
#include "RecordTestHost.h"
#include "ScriptedPrompts.h"
#include "TCueListManager.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace velmor;
using namespace velmor::record;
using namespace recordtest;
using namespace platform::wave;

namespace {

wavetest::AlsaTestConfig& Config() {
    static wavetest::AlsaTestConfig c = wavetest::InstallAlsaTestConfig();
    return c;
}

RecordRequest temporaryIn(const velmor::test::TestFolder& folder, int device) {
    RecordRequest r;
    r.namedFile = false;
    r.tempFolder = folder.str("tmp");
    r.deviceId = device;
    r.frequencyText = "44100";
    return r;
}

TEST(RecordAlsa, InfinitelyFastFileDeviceGivesExactPiecesInOrder) {
    Config();
    if (const std::string why = wavetest::NullCaptureProblem(); !why.empty()) GTEST_SKIP() << why;
    const uint32_t inputFrames = 16 << 20; // 64 MB: far more than the engine takes before the Stop
    velmor::test::writeBytes(Config().captureFile, countingFrames(0, inputFrames));
    AlsaWaveBackend backend;
    const int device = FindWaveDevice(backend, wavetest::AlsaTestConfig::kCapturePcm);
    ASSERT_GE(device, 0);

    ScriptedPrompts prompts;
    TCueListManager cues(prompts);
    TestRecordHost host;
    velmor::test::TestFolder folder("record-alsa");
    RecordingSession session(host, prompts, cues, backend);
    ASSERT_TRUE(session.PrepareRecording(temporaryIn(folder, device)));
    session.Start();
    // The engine may have taken many buffers before the Start, the device being so fast: count from here.
    const uint64_t started = session.ProcessedBuffers();
    ASSERT_TRUE(host.drainUntil([&] { return session.ProcessedBuffers() >= started + 400; }));
    session.Stop();
    ASSERT_TRUE(host.waitFinished());
    ASSERT_TRUE(host.result->ok);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("\n").toStdString();

    const std::string data = velmor::test::readFile(host.result->recordedFileName);
    const uint32_t buffer = session.Sizes().bufferSize, frames = buffer / 4;
    ASSERT_EQ(buffer, 8820u);
    ASSERT_GT(data.size(), 0u);
    ASSERT_EQ(data.size() % buffer, 0u);
    EXPECT_EQ(data.size(), host.result->keptBytes);
    EXPECT_GE(data.size(), 400u * buffer);
    int64_t last = -1;
    for (size_t b = 0; b < data.size() / buffer; ++b) {
        uint32_t first = 0;
        std::memcpy(&first, data.data() + b * buffer, 4);
        ASSERT_LT(uint64_t(first) + frames, inputFrames) << "buffer " << b << " was read past the input's end";
        ASSERT_GT(int64_t(first), last) << "buffer " << b << " is out of order or twice";
        ASSERT_TRUE(data.compare(b * buffer, buffer, bytesOfCounting(first, frames)) == 0)
            << "buffer " << b << " is not an exact piece of the input";
        last = int64_t(first) + frames - 1;
    }
}

// Half a second of noise between silences, played into the null sink while the engine records its monitor.
std::vector<int16_t> NoiseSignal() {
    std::vector<int16_t> s(2 * 44100 / 5, 0);
    uint32_t seed = 1234;
    for (int i = 0; i < 2 * 44100 / 2; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.push_back(int16_t(int((seed >> 16) & 0x3FFF) - 0x2000));
    }
    s.resize(s.size() + 2 * 44100 / 5, 0);
    return s;
}

// One round; differing counts the noise samples that did not come back as played.
void RecordWhatIsPlayed(size_t& differing, std::string& why) {
    AlsaWaveBackend backend;
    const int device = FindWaveDevice(backend, "pulse");
    ASSERT_GE(device, 0) << "ALSA's pulse plug-in (libasound2-plugins) is missing";
    ScriptedPrompts prompts;
    TCueListManager cues(prompts);
    TestRecordHost host;
    velmor::test::TestFolder folder("record-pulse");
    RecordingSession session(host, prompts, cues, backend);
    ASSERT_TRUE(session.PrepareRecording(temporaryIn(folder, device)));
    // Ready runs the device: keep only once the monitor delivers.
    ASSERT_TRUE(host.drainUntil([&] { return session.ProcessedBuffers() >= 4; }, std::chrono::seconds(10)));
    session.Start();

    std::vector<int16_t> signal = NoiseSignal();
    struct Played {
        std::mutex m;
        std::condition_variable cv;
        int done = 0;
    } played;
    std::unique_ptr<WaveOutStream> out;
    ASSERT_EQ(backend.openOut(
                  device, MakeWaveFormat(44100, 2, 16),
                  [&](WaveHeader*) {
                      std::lock_guard<std::mutex> lock(played.m);
                      ++played.done;
                      played.cv.notify_all();
                  },
                  out),
              kNoError);
    WaveHeader h;
    h.Data = reinterpret_cast<char*>(signal.data());
    h.BufferLength = uint32_t(signal.size() * 2);
    ASSERT_EQ(out->prepare(&h), kNoError);
    ASSERT_EQ(out->write(&h), kNoError);
    {
        std::unique_lock<std::mutex> lock(played.m);
        ASSERT_TRUE(played.cv.wait_for(lock, std::chrono::seconds(20), [&] { return played.done == 1; }));
    }
    out->unprepare(&h);
    out->close();
    const uint64_t now = session.ProcessedBuffers();
    ASSERT_TRUE(host.drainUntil([&] { return session.ProcessedBuffers() >= now + 10; }, std::chrono::seconds(10)));
    session.Stop();
    ASSERT_TRUE(host.waitFinished());
    ASSERT_TRUE(host.result->ok);

    const std::string data = velmor::test::readFile(host.result->recordedFileName);
    std::vector<int16_t> got(data.size() / 2);
    std::memcpy(got.data(), data.data(), got.size() * 2);
    const size_t noiseAt = 2 * 44100 / 5, noiseLength = 2 * 44100 / 2;
    const auto marker = signal.begin() + std::ptrdiff_t(noiseAt);
    const auto found = std::search(got.begin(), got.end(), marker, marker + 128);
    ASSERT_NE(found, got.end()) << "the noise is not in the recording";
    ASSERT_GE(std::distance(found, got.end()), std::ptrdiff_t(noiseLength)) << "the recording ends in the noise";
    for (size_t i = 0; i < noiseLength; ++i)
        if (found[std::ptrdiff_t(i)] != signal[noiseAt + i]) ++differing;
    if (differing) why = std::to_string(differing) + " of " + std::to_string(noiseLength) + " samples differ";
}

TEST(RecordPulse, RecordsWhatIsPlayedIntoTheNullSinkBitExact) {
    Config();
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) GTEST_SKIP() << "no private PulseAudio on this machine: " << daemon.why();
    wavetest::expectBitExactWithinThreeRounds(RecordWhatIsPlayed);
}

} // namespace
