// Drawing and summarising a one-hour 16-bit stereo document kept in a temporary file, beside one plain sequential
// read of its data file in the same run (from the page cache, read once before): the summary build, a redraw of
// the whole view (from the summary) and of the deepest zoom (one frame a column, read from the file), and the
// largest gap of a 10 ms timer of the window's event loop while the summaries are built after opening and brought
// up to date after a ten-minute cut. Goals: a redraw within 16 ms, no gap beyond 100 ms.
// Run: build/bench/wave_draw_bench (VELMOR_BENCH_MINUTES sets the length, default 60).
#include "../tests/FormMainFixture.h"

#include "File.h"
#include "WaveRenderer.h"
#include "WaveSummary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

using namespace velmor;
using namespace velmor::test;

namespace {

constexpr int kRate = 44100, kFrameBytes = 4;

void put32(std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); }
void put16(std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); }

// A WAV of a slow sweep with a little noise, written in large blocks.
void writeWave(const std::filesystem::path& file, int64_t frames) {
    std::ofstream out(file, std::ios::binary);
    const uint32_t bytes = uint32_t(frames * kFrameBytes);
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, kRate);
    put32(out, kRate * kFrameBytes);
    put16(out, kFrameBytes);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    std::vector<int16_t> block(1 << 20);
    uint32_t seed = 1;
    for (int64_t frame = 0; frame < frames;) {
        const int64_t n = std::min<int64_t>(frames - frame, int64_t(block.size() / 2));
        for (int64_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double t = double(frame + i) / kRate;
            const int v = int(20000 * std::sin(t * (6.28 * (200 + t / 10)))) + int(seed >> 24) - 128;
            block[size_t(2 * i)] = int16_t(v);
            block[size_t(2 * i + 1)] = int16_t(-v / 2);
        }
        out.write(reinterpret_cast<const char*>(block.data()), n * kFrameBytes);
        frame += n;
    }
}

double plainRead(const std::string& file) {
    platform::File in;
    if (!in.open(file, platform::File::Mode::Read)) return -1;
    std::vector<char> buffer(4 << 20);
    const int64_t size = int64_t(std::filesystem::file_size(file));
    QElapsedTimer clock;
    clock.start();
    for (int64_t at = 0; at < size; at += int64_t(buffer.size()))
        in.readAt(at, buffer.data(), std::min<int64_t>(int64_t(buffer.size()), size - at));
    return clock.nsecsElapsed() / 1e6;
}

// Runs the event loop until the window's summaries are current; the largest gap between ticks of a 10 ms timer.
double largestGap(TFormMain& window, double& elapsedMs) {
    QElapsedTimer clock, sinceTick;
    clock.start();
    sinceTick.start();
    double gap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        gap = std::max(gap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    tick.start();
    while (!window.SummariesCurrent()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gap = std::max(gap, sinceTick.nsecsElapsed() / 1e6);
    elapsedMs = clock.nsecsElapsed() / 1e6;
    return gap;
}

double drawMs(const TWaveObject& wave, const WaveSummary* summary, int width, int height, int rounds) {
    QImage image(width, height, QImage::Format_RGB32);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i) WaveRenderer::DrawWave(&wave, image, summary);
    return clock.nsecsElapsed() / 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("VELMOR_BIN_DIR")) setenv("VELMOR_BIN_DIR", VELMOR_BENCH_BIN_DIR, 1);
    QApplication app(argc, argv);
    const int minutes = std::getenv("VELMOR_BENCH_MINUTES") ? std::atoi(std::getenv("VELMOR_BENCH_MINUTES")) : 60;
    FormMainFixture f;
    f.options->ThresholdOfMemoryOrDisk = 0;
    f.window->Manager().FThresholdOfMemoryOrDisk = 0;
    const std::filesystem::path wav = f.root() / "hour.wav";
    writeWave(wav, int64_t(minutes) * 60 * kRate);
    f.window->resize(1280, 600);
    f.open(wav);
    TWaveObject* wave = f.window->Manager().ActiveWave();
    if (!wave || wave->FInMemory) {
        std::fprintf(stderr, "the document did not open into a temporary file\n");
        return 1;
    }
    std::printf("document: %d minutes, %.0f MB in a temporary file\n", minutes, wave->FDataLength / 1e6);
    plainRead(wave->FDataFileName);
    const double read = plainRead(wave->FDataFileName);
    std::printf("reference: one plain read of the data file          %9.1f ms\n", read);

    double buildMs = 0;
    const double buildGap = largestGap(*f.window, buildMs);
    std::printf("summary build in slices of the event loop            %9.1f ms  (%.2f x the plain read)\n", buildMs,
                buildMs / read);
    QElapsedTimer clock;
    clock.start();
    const WaveSummary once = WaveSummary::Build(*wave);
    const double onceMs = clock.nsecsElapsed() / 1e6;
    std::printf("summary build at once                                %9.1f ms  (%.2f x the plain read)\n", onceMs,
                onceMs / read);
    std::printf("largest gap of a 10 ms timer while building          %9.1f ms  (goal <= 100)\n", buildGap);

    const WaveSummary* kept = f.window->Summary(f.window->Manager().GetActiveWave());
    const int width = 1200, height = 400;
    const double whole = drawMs(*wave, kept, width, height, 20);
    const double wholePlain = drawMs(*wave, nullptr, width, height, 3);
    std::printf(
        "redraw, whole view, from the summary                 %9.2f ms  (%.4f x the plain read, goal <= 16 ms)\n",
        whole, whole / read);
    std::printf("redraw, whole view, one sample a column from the file%9.2f ms  (%.4f x the plain read)\n", wholePlain,
                wholePlain / read);
    TWaveViewRecord saved = wave->FView;
    wave->FView.ViewStart = uint32_t(wave->FDataLength / 2 / kFrameBytes * kFrameBytes);
    wave->FView.ViewLength = width * kFrameBytes;
    wave->FView.ViewEnd = wave->FView.ViewStart + wave->FView.ViewLength;
    const double deepest = drawMs(*wave, kept, width, height, 20);
    std::printf(
        "redraw, deepest zoom (a frame a column)              %9.2f ms  (%.4f x the plain read, goal <= 16 ms)\n",
        deepest, deepest / read);
    wave->FView = saved;

    // Ten minutes out of the middle.
    const int64_t from = wave->FDataLength / 2 / kFrameBytes * kFrameBytes;
    f.window->Manager().ChangeView(
        [&](WaveObjectView& v) { return v.SetSelection(from, from + int64_t(10) * 60 * kRate * kFrameBytes); });
    f.window->RefreshCommandStates();
    clock.restart();
    f.command("MItemEditCut")->trigger();
    const double cutMs = clock.nsecsElapsed() / 1e6;
    double updateMs = 0;
    const double updateGap = largestGap(*f.window, updateMs);
    std::printf("the cut itself (clip, undo data, file move)          %9.1f ms\n", cutMs);
    std::printf("summary update after the cut                         %9.1f ms  (%.2f x the plain read)\n", updateMs,
                updateMs / read);
    std::printf("largest gap of a 10 ms timer while updating          %9.1f ms  (goal <= 100)\n", updateGap);
    return once.Complete() ? 0 : 1;
}
