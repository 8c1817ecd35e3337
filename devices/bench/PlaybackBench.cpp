// Plays a long document in real time through a private PulseAudio, with a level meter, a time label and a cursor
// box fed by the position thread, and reports: the rate of display updates and their largest gap against the
// Part's 8 ms poll (a bare 8 ms sleeping loop measured side by side as the reference), the longest stall of the UI
// thread (goal: at most 100 ms) and the growth of the resident memory after the first seconds.
// Usage: playback_bench [seconds]   (default 600; the document is that long)
#include "PlayCursorBox.h"
#include "PlaybackEngine.h"
#include "PulseTestDaemon.h"
#include "ScriptedPrompts.h"
#include "TPowerMeter.h"
#include "WaveBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace velmor;

namespace {

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

struct Gaps {
    int64_t count = 0;
    double maxGapMs = 0;
    QElapsedTimer last;
    void tick() {
        if (last.isValid()) maxGapMs = std::max(maxGapMs, last.nsecsElapsed() / 1e6);
        last.restart();
        ++count;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 600;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) {
        std::printf("no private PulseAudio: %s\n", daemon.why().c_str());
        return 2;
    }
    const int device = platform::wave::FindWaveDevice(platform::wave::CurrentWaveBackend(), "pulse");
    if (device < 0) {
        std::printf("ALSA's pulse plug-in is missing\n");
        return 2;
    }

    QWidget window;
    window.resize(700, 320);
    int32_t range = 90;
    bool keepPeak = true, keepValley = true, dynamic = true, instant = true;
    TPowerMeter meter(&window);
    meter.setGeometry(10, 10, 60, 300);
    meter.SetMaxValue(32768);
    meter.BindOptions(range, keepPeak, keepValley, dynamic, instant);
    QLabel time(&window);
    time.setGeometry(80, 10, 200, 24);
    PlayCursorBox box;
    box.setParent(&window);
    box.setGeometry(80, 40, 600, 260);
    window.show();

    // A 440 Hz tone, louder and softer every second, so that the meter moves.
    const TWaveFormatRecord format = MakeWaveFormat(44100, 2, 16);
    const int64_t frames = int64_t(seconds) * 44100;
    auto* data = static_cast<int16_t*>(std::malloc(size_t(frames) * 4));
    for (int64_t i = 0; i < frames; ++i) {
        const double envelope = 0.2 + 0.8 * std::fabs(std::sin(M_PI * double(i) / 44100));
        data[2 * i] = data[2 * i + 1] = int16_t(20000 * envelope * std::sin(2 * M_PI * 440 * double(i) / 44100));
    }
    ScriptedPrompts prompts;
    TWaveObject doc(prompts);
    doc.Reset(1);
    if (!doc.takeData(format, {true, frames * 4, data, frames * 4, {}})) return 2;
    doc.FView.ViewEnd = doc.FView.ViewLength = uint32_t(frames * 4);
    box.view = doc.FView;

    PlaybackEngine engine(prompts);
    engine.SetLevelMeterMethod(meter.LevelMeterMethod());
    Gaps updates;
    PlayDisplay display;
    display.ShowLevels = [&](int32_t l, int32_t r) {
        updates.tick();
        meter.SetLevels(float(l), float(r));
        meter.DrawLevels();
    };
    display.ShowTime = [&](const std::string& t) { time.setText(QString::fromStdString(t)); };
    // The device's own pace: bytes played per second of the steady clock, from the first second to the last update.
    QElapsedTimer paceClock;
    int64_t paceStart = -1, paceEnd = -1;
    double paceStartS = 0, paceEndS = 0;
    display.ShowCursor = [&](int64_t p) {
        box.position = p;
        box.update();
        if (p < 0) return;
        if (paceStart < 0 && paceClock.isValid() && paceClock.elapsed() > 1000) {
            paceStart = p;
            paceStartS = paceClock.nsecsElapsed() / 1e9;
        } else if (paceStart >= 0) {
            paceEnd = p;
            paceEndS = paceClock.nsecsElapsed() / 1e9;
        }
    };
    display.ResetLevels = [&] { meter.Reset(); };
    engine.SetDisplay(display);

    // The reference: what an 8 ms sleeping loop achieves on this machine while the playback runs.
    std::atomic<bool> running{true};
    Gaps reference;
    std::thread referenceLoop([&] {
        while (running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
            reference.tick();
        }
    });

    Gaps ui;
    QTimer uiTick;
    QObject::connect(&uiTick, &QTimer::timeout, [&] { ui.tick(); });
    uiTick.start(5);
    long residentAfterWarmUp = 0;
    QTimer::singleShot(5000, [&] { residentAfterWarmUp = ResidentKb(); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!engine.Busy()) app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    paceClock.start();
    if (!doc.Play(&engine, device, true, 3, nullptr)) return 2;
    watch.start(100);
    QApplication::exec();
    const double playedS = clock.elapsed() / 1000.0;
    running = false;
    referenceLoop.join();
    const long residentEnd = ResidentKb();
    doc.FreeData();

    const double rate = updates.count / playedS, referenceRate = reference.count / playedS;
    std::printf("played %.1f s of a %d s document on the private PulseAudio, meter and cursor fed\n", playedS, seconds);
    std::printf("display updates: %lld, %.1f per s; reference 8 ms loop: %.1f per s; ratio %.3f\n",
                (long long)updates.count, rate, referenceRate, rate / referenceRate);
    std::printf("largest gap between updates: %.1f ms; reference loop: %.1f ms; ratio %.2f\n", updates.maxGapMs,
                reference.maxGapMs, updates.maxGapMs / reference.maxGapMs);
    std::printf("longest UI-thread stall (5 ms timer): %.1f ms (goal at most 100 ms)\n", ui.maxGapMs - 5);
    std::printf("resident memory: %ld KB after 5 s, %ld KB at the end, growth %ld KB\n", residentAfterWarmUp,
                residentEnd, residentEnd - residentAfterWarmUp);
    if (paceEnd > paceStart && paceEndS > paceStartS)
        std::printf("device pace: %.4f s of audio per second (the sound server's clock against the steady clock)\n",
                    double(paceEnd - paceStart) / format.AvgBytesPerSec / (paceEndS - paceStartS));
    std::printf("errors shown: %lld\n", (long long)prompts.asked().size());
    return 0;
}
