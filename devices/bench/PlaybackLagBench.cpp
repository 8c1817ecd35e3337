// How far the play position and the level meter lag behind what is heard, on a private PulseAudio: a document
// whose level steps up at 0.5 s (inside the first play buffer) and again at 2 s (after a quiet stretch) plays through
// ALSA's pulse plug-in while the null sink's monitor is recorded in 5 ms pieces. A step is heard when the monitor's
// piece holding it arrives, less the audio after the step in that piece; the position and the meter show it when
// the display first reaches the step's byte or first reads loud after it. Each lag is printed against the goal of
// 100 ms (ratio at most 1), over several rounds.
// Usage: playback_lag_bench [rounds]   (default 5)
#include "PlaybackEngine.h"
#include "PulseTestDaemon.h"
#include "ScriptedPrompts.h"
#include "TWaveObject.h"
#include "WaveBackend.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace velmor;
using namespace platform::wave;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kRate = 44100;
constexpr int16_t kQuiet = 328, kLoud = 16384; // meter levels 46 and 12
constexpr double kGoalMs = 100;

struct Piece {
    std::vector<int16_t> samples;
    WaveHeader header;
    Clock::time_point arrived;
};

// One round; false when something did not run.
bool Round(int device, double (&positionLagMs)[2], double (&meterLagMs)[2]) {
    constexpr size_t kPieceFrames = kRate / 200, kPieces = 2000; // 10 s in 5 ms pieces
    std::vector<Piece> pieces(kPieces);
    std::mutex lock;
    std::unique_ptr<WaveInStream> in;
    auto arrived = [&](WaveHeader* h) {
        std::lock_guard<std::mutex> guard(lock);
        for (Piece& p : pieces)
            if (&p.header == h) p.arrived = Clock::now();
    };
    if (CurrentWaveBackend().openIn(device, MakeWaveFormat(kRate, 2, 16), arrived, in) != kNoError) return false;
    for (Piece& p : pieces) {
        p.samples.assign(kPieceFrames * 2, 0);
        p.header.Data = reinterpret_cast<char*>(p.samples.data());
        p.header.BufferLength = uint32_t(kPieceFrames * 4);
        if (in->prepare(&p.header) != kNoError || in->addBuffer(&p.header) != kNoError) return false;
    }
    if (in->start() != kNoError) return false;

    const int64_t steps[2] = {kRate / 2 * 4, 2 * kRate * 4};
    std::vector<int16_t> signal(size_t(4 * kRate * 2), kQuiet);
    std::fill(signal.begin() + steps[0] / 2, signal.begin() + kRate * 2, kLoud);
    std::fill(signal.begin() + steps[1] / 2, signal.end(), kLoud);
    ScriptedPrompts prompts;
    TWaveObject doc(prompts);
    doc.Reset(1);
    auto* data = static_cast<int16_t*>(std::malloc(signal.size() * 2));
    std::copy(signal.begin(), signal.end(), data);
    const int64_t length = int64_t(signal.size() * 2);
    if (!doc.takeData(MakeWaveFormat(kRate, 2, 16), {true, length, data, length, {}})) return false;
    doc.FView.ViewEnd = doc.FView.ViewLength = uint32_t(length);

    PlaybackEngine engine(prompts);
    Clock::time_point positionAt[2]{}, meterAt[2]{};
    int32_t level = 96;
    PlayDisplay display;
    display.ShowLevels = [&](int32_t left, int32_t) { level = left; };
    // Levels and position come in one display call, levels first.
    display.ShowCursor = [&](int64_t p) {
        for (int k = 0; k < 2; ++k) {
            if (p >= steps[k] && positionAt[k] == Clock::time_point{}) positionAt[k] = Clock::now();
            const bool afterStep = k == 0 || positionAt[0] != Clock::time_point{};
            if (afterStep && level <= 12 && meterAt[k] == Clock::time_point{} &&
                (k == 0 || (p >= steps[1] - kRate * 4 / 2))) {
                meterAt[k] = Clock::now();
                break;
            }
        }
    };
    engine.SetDisplay(display);
    if (!doc.Play(&engine, device, true, 1, nullptr)) return false;
    while (engine.Busy()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    QCoreApplication::processEvents();
    in->reset();
    in->close();
    doc.FreeData();

    // The first sample of each loud stretch on the monitor and when it would have been heard.
    Clock::time_point heardAt[2]{};
    {
        std::lock_guard<std::mutex> guard(lock);
        int k = 0;
        bool loud = false;
        for (const Piece& p : pieces) {
            const size_t frames = p.header.BytesRecorded.load() / 4;
            for (size_t f = 0; f < frames && k < 2; ++f) {
                const bool now = p.samples[2 * f] >= kLoud / 2;
                if (now && !loud)
                    heardAt[k++] = p.arrived - std::chrono::microseconds(int64_t(frames - f) * 1000000 / kRate);
                loud = now;
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (heardAt[k] == Clock::time_point{} || positionAt[k] == Clock::time_point{} ||
            meterAt[k] == Clock::time_point{})
            return false;
        positionLagMs[k] = std::chrono::duration<double, std::milli>(positionAt[k] - heardAt[k]).count();
        meterLagMs[k] = std::chrono::duration<double, std::milli>(meterAt[k] - heardAt[k]).count();
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication app(argc, argv);
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) {
        std::printf("no private PulseAudio: %s\n", daemon.why().c_str());
        return 2;
    }
    const int device = FindWaveDevice(CurrentWaveBackend(), "pulse");
    if (device < 0) {
        std::printf("ALSA's pulse plug-in is missing\n");
        return 2;
    }
    std::printf("lag behind the monitor (negative: shown before it was heard), goal %.0f ms\n", kGoalMs);
    std::printf("%-6s %-6s %14s %8s %14s %8s\n", "round", "step", "position ms", "ratio", "meter ms", "ratio");
    double worst = 0;
    int done = 0;
    for (int r = 1; r <= rounds; ++r) {
        double position[2] = {0, 0}, meter[2] = {0, 0};
        if (!Round(device, position, meter)) {
            std::printf("%-6d did not run\n", r);
            continue;
        }
        ++done;
        for (int k = 0; k < 2; ++k) {
            worst = std::max({worst, position[k], meter[k]});
            std::printf("%-6d %-6s %14.1f %8.2f %14.1f %8.2f\n", r, k == 0 ? "0.5 s" : "2 s", position[k],
                        position[k] / kGoalMs, meter[k], meter[k] / kGoalMs);
        }
    }
    if (done == 0) return 1;
    std::printf("worst lag %.1f ms = %.2f x the goal (%s)\n", worst, worst / kGoalMs,
                worst <= kGoalMs ? "within" : "over");
    return 0;
}
