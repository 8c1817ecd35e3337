// Volume at 150 % over the whole of a one-hour 16-bit stereo 44.1 kHz document kept in its temporary file, through
// the real document manager, host services and Quillet.so, against cp of the document's data file in the same run,
// all page-cached. Printed: the ratio of the medians with undo declined (goal at most 1.5), and the ratio of one run
// with undo and redo recorded.
// A program, never a test: scripts run it by hand (build/bench/volume_bench [minutes]).
#include "EffectBench.h"
#include "TestProcess.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <vector>

#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace velmor;
using namespace velmor::test;

namespace {

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double volumeRun(EffectTestHost& host) {
    host.whenModal([](QWidget* d) {
        d->findChild<QWidget*>("EditPercentLeft")->findChild<QLineEdit*>()->setText("150");
        d->findChild<QWidget*>("EditPercentRight")->findChild<QLineEdit*>()->setText("150");
        EffectTestHost::click(d, "ButtonOK");
    });
    int32_t result = -1;
    const double t = seconds([&] { result = host.run(1); });
    if (result != prOK) std::fprintf(stderr, "volume answered %d\n", result);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    benchEnvironment(VELMOR_BIN_DIR_DEFAULT);
    QApplication app(argc, argv);
    EffectTestHost host;
    openNoiseDocument(host, argc > 1 ? std::atoi(argv[1]) : 60);
    const std::string data = host.document().FDataFileName;
    const std::string copy = (host.root() / "copy.raw").string();
    auto cp = [&] {
        const double t = seconds([&] { runProcess({"cp", data, copy}); });
        std::filesystem::remove(copy);
        return t;
    };
    cp(); // page cache

    // Repetitions interleaved, so that subject and reference see the same machine; medians compared.
    std::vector<double> references, declined;
    host.declineUndo(true);
    for (int i = 0; i < 3; ++i) {
        references.push_back(cp());
        declined.push_back(volumeRun(host));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double reference = median(references);
    std::printf("cp of the data file: %.3f s\n", reference);
    std::printf("volume 150 %%, undo declined: %.3f s, ratio %.2f (goal <= 1.5)\n", median(declined),
                median(declined) / reference);
    host.declineUndo(false);
    const double recorded = volumeRun(host);
    std::printf("volume 150 %%, undo and redo recorded: %.3f s, ratio %.2f\n", recorded, recorded / reference);
    host.close();
    return 0;
}
