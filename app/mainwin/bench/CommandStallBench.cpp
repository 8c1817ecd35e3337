// How long the main window's commands hold up the UI thread on a long document: a 10 ms timer runs on the UI thread
// while File > Open, the first paint of the new document, the building of its summary, a 10-minute cut and paste,
// a 10-minute cut with its undo step recorded (the undo-size question answered Yes) and its undo, Volume over
// everything and File > Save work on a one-hour WAV in the shown window (the offscreen platform paints a
// shown window; a hidden one never paints, which hid the drawing's cost); the largest gap between two ticks is
// reported for each, against the largest gap of the same timer over a plain idle event loop of the same length in the
// same run, with the UI thread's own processor time within that gap (on a loaded machine a gap spent waiting for a
// processor is not the program's), and whether the progress window showed. Once for a document kept in a temporary
// file, once for one in memory. Goal: no gap above 100 ms, and the progress window shown by every phase that runs
// longer than a second.
//
// Usage: command_stall_bench [rate [channels [file|memory]]] (default 8000 Hz stereo, 16 bits: 115 MB; both kinds).
#include "FormMainFixture.h"
#include "ModalAnswer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace {

struct Gap {
    qint64 maxMs = 0;
    qint64 totalMs = 0;
    qint64 cpuMs = 0; // the UI thread's own processor time within the largest gap
};

// The processor time the calling thread has used: a gap that the thread spent mostly waiting for a processor is the
// loaded machine's, one it spent working is the program's.
qint64 threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs work with a 10 ms timer ticking on the UI thread; the largest gap between ticks (or from the start to the
// first tick, or from the last to the end).
Gap measure(const std::function<void()>& work) {
    QElapsedTimer clock;
    qint64 last = 0, lastCpu = threadCpuMs();
    Gap gap;
    auto tick = [&] {
        const qint64 now = clock.elapsed(), cpu = threadCpuMs();
        if (now - last > gap.maxMs) {
            gap.maxMs = now - last;
            gap.cpuMs = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    };
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, tick);
    clock.start();
    timer.start();
    work();
    tick();
    gap.totalMs = clock.elapsed();
    return gap;
}

void idleFor(qint64 ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Counts the paints of a widget, or the times it is shown.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget, QEvent::Type type = QEvent::Paint) : type_(type) {
        if (widget) widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++paints;
        return false;
    }

private:
    QEvent::Type type_;
};

void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One run over a fresh window and document; false when the document did not open.
bool run(int rate, int channels, bool inFile, bool& withinGoal) {
    FormMainFixture f;
    TFormMain& window = *f.window;
    // A small threshold keeps the document in a temporary file; a large one in memory.
    window.Manager().FThresholdOfMemoryOrDisk = inFile ? 1024 : 1024 * 1024;
    window.resize(1400, 600);
    window.show();
    waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    auto* box = window.findChild<QWidget*>("PaintBoxWaveShape");
    if (!box) {
        std::printf("no wave box\n");
        return false;
    }
    PaintCounter counter(box);
    QWidget* progressWindow = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "DlgProgress") progressWindow = w;
    PaintCounter progressShown(progressWindow, QEvent::Show);
    const int frameBytes = channels * 2;
    std::printf("\n%s: one-hour WAV, %d Hz, %d channel(s), 16 bits, wave box %d px wide\n",
                inFile ? "document in a temporary file" : "document in memory", rate, channels, box->width());
    const auto file = f.wave("hour.wav", {.rate = rate, .channels = channels, .bits = 16, .frames = rate * 3600});

    struct Phase {
        const char* name;
        std::function<void()> work;
    };
    auto select = [&](int64_t start, int64_t end) {
        window.Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(start, end); });
        window.RefreshCommandStates();
    };
    const int64_t minute = int64_t(rate) * 60 * frameBytes;
    bool volumeDone = false;
    int paintsBefore = 0;
    const Phase phases[] = {
        {"open",
         [&] {
             f.open(file);
             paintsBefore = counter.paints;
         }},
        {"first paint", [&] { waitUntil([&] { return counter.paints > paintsBefore; }); }},
        {"summary", [&] { waitUntil([&] { return window.SummariesCurrent(); }); }},
        {"cut 10 min",
         [&] {
             select(5 * minute, 15 * minute);
             window.Command("MItemEditCut")->trigger();
         }},
        {"paste 10 min",
         [&] {
             select(30 * minute, 30 * minute);
             window.Command("MItemEditPaste")->trigger();
         }},
        {"cut 10 min, undo recorded",
         [&] {
             select(40 * minute, 50 * minute);
             f.prompts.answerNoMore(PromptAnswer::Yes, false);
             window.Command("MItemEditCut")->trigger();
         }},
        {"undo that cut", [&] { window.Command("MItemEditUndo")->trigger(); }},
        {"volume",
         [&] {
             window.Command("MItemEditSelectAll")->trigger();
             whenModal([&](QWidget* dialog) {
                 for (const char* name : {"EditPercentLeft", "EditPercentRight"})
                     if (QWidget* spin = dialog->findChild<QWidget*>(name))
                         if (auto* edit = spin->findChild<QLineEdit*>()) edit->setText("50");
                 dialog->findChild<QPushButton*>("ButtonOK")->click();
                 volumeDone = true;
             });
             f.effect("调节音量...")->trigger();
             waitUntil([&] { return volumeDone; });
         }},
        {"save", [&] { window.Command("MItemFileSave")->trigger(); }},
    };
    std::printf("%-26s %10s %12s %12s %12s %8s %9s\n", "phase", "took ms", "max gap ms", "its cpu ms", "idle gap ms",
                "ratio", "progress");
    for (const Phase& phase : phases) {
        const int shownBefore = progressShown.paints;
        const Gap busy = measure(phase.work);
        const bool shown = progressShown.paints > shownBefore;
        const Gap idle = measure([&] { idleFor(std::max<qint64>(busy.totalMs, 50)); });
        withinGoal = withinGoal && busy.maxMs <= 100 && (shown || busy.totalMs <= 1000);
        std::printf("%-26s %10lld %12lld %12lld %12lld %8.1f %9s\n", phase.name, (long long)busy.totalMs,
                    (long long)busy.maxMs, (long long)busy.cpuMs, (long long)idle.maxMs,
                    double(busy.maxMs) / double(std::max<qint64>(idle.maxMs, 1)), shown ? "shown" : "-");
        if (window.Manager().NoActiveWave()) {
            std::printf("the document did not open\n");
            return false;
        }
        if (phase.name == std::string("open") && window.Manager().ActiveWave()->FInMemory == inFile)
            std::printf("(the document is %s, not as asked)\n", inFile ? "in memory" : "in a file");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMOR_BIN_DIR", VELMOR_BENCH_BIN_DIR);
    QApplication app(argc, argv);
    const int rate = argc > 1 ? std::atoi(argv[1]) : 8000, channels = argc > 2 ? std::atoi(argv[2]) : 2;
    const char* kind = argc > 3 ? argv[3] : "";
    bool withinGoal = true;
    for (const bool inFile : {true, false}) {
        if (*kind && std::strcmp(kind, inFile ? "file" : "memory") != 0) continue;
        if (!run(rate, channels, inFile, withinGoal)) return 1;
    }
    std::printf("goal: every gap <= 100 ms, progress shown past a second: %s\n", withinGoal ? "met" : "NOT met");
    return 0;
}
