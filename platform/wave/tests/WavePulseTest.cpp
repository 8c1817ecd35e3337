// Real-time output and input through ALSA's pulse plug-in and a private PulseAudio daemon with a null sink: what is
// played to the sink comes back from its monitor. The capture starts late by a varying amount, so the played signal
// is found in the recording by its content.

#include "AlsaWaveBackend.h"
#include "DoneWaiter.h"
#include "PulseTestDaemon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

namespace wavetest = velmor::wavetest;

using namespace velmor::platform::wave;

namespace {

constexpr uint32_t kRate = 44100;
constexpr size_t kMarkerFrames = 64;

// A lead-in of silence (a stream's first milliseconds may be cut while the server starts it), half a second of
// tone, half a second of noise that marks the position, a third of a second of tone.
constexpr size_t kLeadInFrames = kRate / 5;

std::vector<int16_t> Signal() {
    std::vector<int16_t> s(2 * kLeadInFrames, 0);
    auto tone = [&](size_t frames) {
        for (size_t i = 0; i < frames; ++i) {
            const auto v = int16_t(std::lround(8000.0 * std::sin(2 * M_PI * 440.0 * double(i) / kRate)));
            s.push_back(v);
            s.push_back(v);
        }
    };
    tone(kRate / 2);
    uint32_t seed = 99;
    for (size_t i = 0; i < 2 * (kRate / 2); ++i) {
        seed = seed * 1103515245u + 12345u;
        s.push_back(int16_t((seed >> 16) & 0x3FFF) - 0x2000);
    }
    tone(kRate / 3);
    return s;
}

struct Recorder {
    std::vector<std::vector<int16_t>> buffers;
    std::vector<WaveHeader> headers;
    explicit Recorder(size_t count, size_t frames) : buffers(count, std::vector<int16_t>(frames * 2)), headers(count) {
        for (size_t i = 0; i < count; ++i) {
            headers[i].Data = reinterpret_cast<char*>(buffers[i].data());
            headers[i].BufferLength = uint32_t(frames * 4);
        }
    }
    std::vector<int16_t> samples() const {
        std::vector<int16_t> all;
        for (size_t i = 0; i < headers.size(); ++i)
            all.insert(all.end(), buffers[i].begin(), buffers[i].begin() + headers[i].BytesRecorded.load() / 2);
        return all;
    }
};

// One play-and-record round; `differing` counts the samples that did not come back as played.
void PlayAndRecord(size_t& differing, std::string& detail) {
    AlsaWaveBackend backend;
    const int device = FindWaveDevice(backend, "pulse");
    ASSERT_GE(device, 0) << "ALSA's pulse plug-in (libasound2-plugins) is missing";
    const PcmFormat format = MakeWaveFormat(kRate, 2, 16);

    DoneWaiter recorded;
    std::unique_ptr<WaveInStream> in;
    ASSERT_EQ(backend.openIn(device, format, recorded.callback(), in), kNoError);
    Recorder recorder(100, kRate / 20); // 5 s in 50 ms pieces
    for (auto& h : recorder.headers) {
        ASSERT_EQ(in->prepare(&h), kNoError);
        ASSERT_EQ(in->addBuffer(&h), kNoError);
    }
    ASSERT_EQ(in->start(), kNoError);
    ASSERT_TRUE(recorded.waitFor(2)) << "the monitor source delivers nothing";

    std::vector<int16_t> signal = Signal();
    DoneWaiter played;
    std::unique_ptr<WaveOutStream> out;
    ASSERT_EQ(backend.openOut(device, format, played.callback(), out), kNoError);
    const size_t pieceBytes = 16384;
    const size_t totalBytes = signal.size() * 2;
    std::vector<WaveHeader> pieces((totalBytes + pieceBytes - 1) / pieceBytes);
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].Data = reinterpret_cast<char*>(signal.data()) + i * pieceBytes;
        pieces[i].BufferLength = uint32_t(std::min(pieceBytes, totalBytes - i * pieceBytes));
        ASSERT_EQ(out->prepare(&pieces[i]), kNoError);
        ASSERT_EQ(out->write(&pieces[i]), kNoError);
    }
    ASSERT_TRUE(played.waitFor(pieces.size()));
    uint64_t position = 0;
    out->positionBytes(position);
    EXPECT_EQ(position, totalBytes);
    EXPECT_EQ(out->close(), kNoError);

    const size_t already = recorded.done().size();
    ASSERT_TRUE(recorded.waitFor(already + 10)) << "half a second more of the monitor";
    ASSERT_EQ(in->reset(), kNoError);
    ASSERT_EQ(in->close(), kNoError);

    const std::vector<int16_t> got = recorder.samples();
    const size_t markerAt = 2 * (kLeadInFrames + kRate / 2);
    const auto marker = signal.begin() + std::ptrdiff_t(markerAt);
    auto found = std::search(got.begin(), got.end(), marker, marker + 2 * kMarkerFrames);
    ASSERT_NE(found, got.end()) << "the noise marker is not in the recording";
    const auto start = found - std::ptrdiff_t(markerAt);
    ASSERT_GE(start, got.begin());
    ASSERT_LE(std::distance(start, got.end()), std::ptrdiff_t(got.size()));
    ASSERT_GE(std::distance(start, got.end()), std::ptrdiff_t(signal.size())) << "recording ended early";
    size_t first = 0, last = 0;
    for (size_t i = 2 * kLeadInFrames; i < signal.size(); ++i)
        if (start[std::ptrdiff_t(i)] != signal[i]) {
            if (!differing++) first = i;
            last = i;
        }
    if (differing)
        detail = "of " + std::to_string(signal.size()) + " samples, from " + std::to_string(first) + " to " +
                 std::to_string(last);
}

TEST(WavePulse, NullSinkMonitorRecordsWhatWasPlayed) {
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) GTEST_SKIP() << "no private PulseAudio on this machine: " << daemon.why();

    // A sound server on a busy machine may drop a period now and then; that is the server's, not ours, so a round
    // with a gap is tried again. Our own bytes are checked exactly through ALSA's file device elsewhere.
    size_t differing = 0;
    std::string detail;
    for (int round = 0; round < 3; ++round) {
        differing = 0;
        PlayAndRecord(differing, detail);
        if (HasFatalFailure() || differing == 0) break;
    }
    EXPECT_EQ(differing, 0u) << detail;
}

} // namespace
