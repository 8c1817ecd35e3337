// 44.1 to 48 kHz (Lagrange, quality 10, 16-bit stereo kept) of a one-hour 16-bit stereo document kept in its
// temporary file, through the real document manager, host services and Tessaly.so, against sox rate -q on the
// document's raw data in the same run, all page-cached. Printed: the ratio with undo declined (goal at most 2.0),
// the time of each step of the conversion, and the ratio of one run with undo and redo recorded.
// A program, never a test: run it by hand (build/bench/convert_bench [minutes]).
#include "EffectBench.h"
#include "TestProcess.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

using namespace velmor;
using namespace velmor::test;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs the conversion; prints the time from each progress text to the next. The pipeline pumps messages at every
// percent, so a timer looking at the progress log sees each text as it comes.
double convertRun(EffectTestHost& host, bool printSteps) {
    host.progress.clear();
    std::vector<std::pair<QString, double>> steps;
    const auto start = Clock::now();
    QTimer watch;
    size_t seen = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto& log = host.progress.log();
        for (; seen < log.size(); ++seen) {
            if (log[seen].kind == ScriptedProgress::Command::Text) steps.emplace_back(log[seen].text, since(start));
        }
    });
    watch.start(2);
    host.whenModal([](QWidget* d) {
        d->findChild<QLineEdit*>("EditFrequency")->setText("48000");
        EffectTestHost::click(d, "BtnOK");
    });
    const int32_t result = host.run(1);
    const double total = since(start);
    watch.stop();
    if (result != prOK) std::fprintf(stderr, "the conversion answered %d\n", result);
    if (printSteps) {
        double from = 0;
        QString name = "undo item and start";
        for (const auto& [text, at] : steps) {
            std::printf("  %-24s %.3f s\n", name.toUtf8().constData(), at - from);
            name = text;
            from = at;
        }
        std::printf("  %-24s %.3f s\n", (name + " and the rest").toUtf8().constData(), total - from);
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    benchEnvironment(VELMOR_BIN_DIR_DEFAULT);
    QApplication app(argc, argv);
    EffectTestHost host("Tessaly.so");
    const std::vector<uint8_t> pcm = openNoiseDocument(host, argc > 1 ? std::atoi(argv[1]) : 60);
    const std::string data = host.document().FDataFileName;
    const std::string out = (host.root() / "sox.raw").string();
    auto sox = [&] {
        const auto start = Clock::now();
        runProcess({"sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", data, "-t", "raw", out,
                    "rate", "-q", "48000"});
        const double t = since(start);
        std::filesystem::remove(out);
        return t;
    };
    sox(); // page cache
    const double reference = sox();
    std::printf("sox rate -q of the data: %.3f s\n", reference);

    host.declineUndo(true);
    std::printf("conversion, undo declined:\n");
    const double declined = convertRun(host, true);
    std::printf("conversion, undo declined: %.3f s, ratio %.2f (goal <= 2.0)\n", declined, declined / reference);
    host.close();

    host.open(pcm, MakeWaveFormat(44100, 2, 16), false);
    host.declineUndo(false);
    const double recorded = convertRun(host, false);
    std::printf("conversion, undo recorded: %.3f s, ratio %.2f\n", recorded, recorded / reference);
    const auto start = Clock::now();
    host.manager.Undo();
    const double undo = since(start);
    const auto redoStart = Clock::now();
    host.manager.Redo();
    std::printf("undo %.3f s, redo %.3f s\n", undo, since(redoStart));
    host.close();
    return 0;
}
