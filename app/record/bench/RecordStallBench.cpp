// How long the user-interface thread stands still while the recording dialog records: a 5 ms timer on that thread
// notes the longest gap between its ticks, first with the dialog idle (the reference: what the event loop itself
// costs), then while it records 44100 Hz stereo 16-bit into a named file, its one-second timer, level meter and
// elapsed time running. The wave device is the fake, its clock moved in real time by a thread of its own, so the
// capture runs as on a sound card. Goal: the longest stall while recording at most 100 ms.
// Usage: record_stall_bench [seconds per phase, default 5]
#include "RecordStage.h"
#include "TDlgRecord.h"
#include "TRadioGroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace velmor;

namespace {

// The longest gap, in ms, between ticks of a 5 ms timer over the given time.
double longestStall(int ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last) longest = std::max(longest, double(now - last) / 1e6);
        last = now;
    });
    tick.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    velmor::test::RecordStage stage("record-stall-bench");
    auto& [folder, options, prompts, card, mixer, backend] = stage;
    std::vector<uint8_t> source(size_t(44100) * 4 * (seconds + 2));
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 / 5);
    backend.withControl([&](platform::wave::FakeWaveControl& c) { c.captureSource = source; });

    TDlgRecord dialog(options, prompts, nullptr, backend);
    dialog.show();
    dialog.RadioGroupRecordMethod->button(1)->click();
    dialog.EditFileName->setText(QString::fromStdString(folder.str("bench.wav")));

    const double idle = longestStall(seconds * 1000);

    // The sound card: 10 ms of frames every 10 ms.
    std::atomic<bool> running{true};
    dialog.ButtonReadyClick();
    if (dialog.state() != TDlgRecord::State::Ready) {
        std::fprintf(stderr, "Ready failed: %s\n", qPrintable(prompts.texts().join('\n')));
        return 1;
    }
    std::thread soundCard([&] {
        auto next = std::chrono::steady_clock::now();
        while (running) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            backend.advance(441);
        }
    });
    dialog.ButtonStartClick();
    const double recording = longestStall(seconds * 1000);
    const uint64_t kept = dialog.Session().KeptBytes();
    dialog.ButtonStopClick();
    running = false;
    soundCard.join();
    while (dialog.state() != TDlgRecord::State::Idle) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::printf("recording dialog, %d s per phase, %.1f s of sound kept\n", seconds, double(kept) / 176400);
    std::printf("longest UI-thread stall while recording: %8.2f ms  (goal <= 100 ms: %s)\n", recording,
                recording <= 100 ? "met" : "MISSED");
    std::printf("reference, the same event loop idle:    %8.2f ms\n", idle);
    std::printf("ratio recording / idle:                  %8.2f\n", idle > 0 ? recording / idle : 0.0);
    return 0;
}
