// What the engine writes is read by others: sox (soxi and its samples) and the program's own WAV plug-in through the
// real loader read every recorded file and part, including the empty one a Stop during Ready leaves.

#include "LockedFakeWaveBackend.h"
#include "RecordTestHost.h"
#include "ScriptedPrompts.h"
#include "SoxMedia.h"
#include "TCueListManager.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "WavTestHost.h"

#include <gtest/gtest.h>

#include <random>

using namespace velmor;
using namespace velmor::record;
using namespace recordtest;
using platform::wave::FakeWaveControl;
using platform::wave::LockedFakeWaveBackend;

namespace {

// Records a random signal in four formats through a fake device and splits it into two parts. The
// test then checks that soxi, sox's samples and the program's WAV plug-in read each part with the
// right format and the exact bytes written. The same checks cover the header-only file of a
// recording stopped at Ready. soxi prints one property of a file, and a failed run is reported.
std::string soxi(const std::string& option, const std::string& file) {
    const auto r = velmor::test::runProcess({"soxi", option, file});
    EXPECT_TRUE(r.ok()) << "soxi " << option << " " << file << ": " << r.errors.toStdString();
    return r.output.trimmed().toStdString();
}

// soxi -s counts samples per channel, so it must equal the data's whole frames.
void checkReadable(const std::string& file, const TWaveFormatRecord& f, const std::string& data) {
    SCOPED_TRACE(file);
    EXPECT_EQ(soxi("-r", file), std::to_string(f.SamplesPerSec));
    EXPECT_EQ(soxi("-c", file), std::to_string(f.Channels));
    EXPECT_EQ(soxi("-b", file), std::to_string(f.BitsPerSample));
    EXPECT_EQ(soxi("-s", file), std::to_string(data.size() / f.BlockAlign));
    // An empty data part skips the sample comparison.
    if (!data.empty()) { EXPECT_TRUE(velmor::test::soxSamples(file) == data) << "sox reads other samples"; }
    wavtest::WavTestHost wav;
    ASSERT_EQ(wav.open(file, UINT32_MAX), prOK);
    EXPECT_EQ(wav.described.Format.SamplesPerSec, f.SamplesPerSec);
    EXPECT_EQ(wav.described.Format.Channels, f.Channels);
    EXPECT_EQ(wav.described.Format.BitsPerSample, f.BitsPerSample);
    EXPECT_TRUE(wav.samples() == data) << "the WAV plug-in reads other samples";
}

TEST(RecordedFiles, SoxAndTheWavPlugInReadEveryPart) {
    struct Case {
        int rate, channels, bits;
    };
    for (const Case c : {Case{22050, 2, 16}, Case{11025, 1, 8}, Case{8000, 1, 16}, Case{44100, 2, 8}}) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.channels));
        auto backend = std::make_shared<LockedFakeWaveBackend>(1);
        ScriptedPrompts prompts;
        TCueListManager cues(prompts);
        TestRecordHost host;
        velmor::test::TestFolder folder("recorded");
        RecordingSession session(host, prompts, cues, *backend);
        // A gigabyte of free space for any folder, so the space check passes.
        session.SetFreeSpaceProbe([](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 30); });

        const TWaveFormatRecord f = MakeWaveFormat(uint32_t(c.rate), uint32_t(c.channels), uint32_t(c.bits));
        const uint32_t buffer = CaptureSizesOf(f).bufferSize;
        // 200 buffers of random bytes, seeded by the rate so each case repeats; the fake device
        // delivers them in order.
        std::vector<uint8_t> source(size_t(buffer) * 200);
        std::mt19937 random(uint32_t(c.rate));
        for (auto& b : source) b = uint8_t(random());
        backend->withControl([&](FakeWaveControl& fc) { fc.captureSource = source; });

        RecordRequest r;
        r.namedFile = true;
        r.fileName = folder.str("take.wav");
        r.frequencyText = std::to_string(c.rate);
        r.channels = uint32_t(c.channels);
        r.bitsPerSample = uint32_t(c.bits);
        ASSERT_TRUE(session.PrepareRecording(r));
        session.Start();
        // Asked for before any buffer is taken, the split happens at the first half-ring write,
        // after the first 80 buffers.
        session.RequestSplit();
        for (int i = 0; i < 17; ++i) {
            // Each round lets the device fill ten more buffers, counted in frames, then runs
            // posted calls until the engine has taken them: 170 buffers in all.
            backend->advance(10 * buffer / f.BlockAlign);
            ASSERT_TRUE(host.drainUntil([&] { return session.ProcessedBuffers() >= uint64_t(10 * (i + 1)); }));
        }
        session.Stop();
        ASSERT_TRUE(host.waitFinished());
        ASSERT_EQ(host.result->parts.size(), 2u);
        // Everything taken after Start was kept: the first part holds buffers 1 to 80, and the
        // second holds the other 90.
        const std::string all(reinterpret_cast<const char*>(source.data()), size_t(buffer) * 170);
        checkReadable(host.result->parts[0], f, all.substr(0, size_t(buffer) * 80));
        checkReadable(host.result->parts[1], f, all.substr(size_t(buffer) * 80));

        // Stopped during Ready: a header and nothing else.
        host.result.reset();
        r.fileName = folder.str("empty.wav");
        // The same session prepares a second recording; a Stop without a Start leaves it with no
        // kept audio.
        ASSERT_TRUE(session.PrepareRecording(r));
        session.Stop();
        ASSERT_TRUE(host.waitFinished());
        checkReadable(r.fileName, f, "");
    }
}

} // namespace
