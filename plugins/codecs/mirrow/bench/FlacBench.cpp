// Saving a one-hour 44.1 kHz 16-bit stereo document as FLAC and opening it again, the way the program does it (the
// document manager, the real loader, Mirrow.so with flac and metaflac in BACKEND, the options and decode dialogs
// answered at once), against flac alone with the same arguments on the same data, side by side in one run. Prints
// the median of each and their ratios; the target is <= 1.1 for both. Both decoders write a file that did not exist.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60); VELMOR_BENCH_REPS: repetitions of each (default 3).
#include "CodecBench.h"
#include "FlacTools.h"
#include "ScriptedPrompts.h"
#include "TWaveObjectManager.h"
#include "TestFolder.h"
#include "WaveFormatRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace velmor::bench;

namespace {

// Presses the first of the buttons a modal dialog has, as soon as it shows.
void answerDialogs(QTimer& timer) {
    QObject::connect(&timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        for (const char* name : {"ButtonOK", "ButtonDecode"})
            if (auto* b = modal->findChild<QAbstractButton*>(name)) {
                b->click();
                return;
            }
    });
    timer.start(1);
}

void report(const char* what, const std::vector<double>& plugIn, const std::vector<double>& tool) {
    const double a = median(plugIn), b = median(tool);
    std::printf("%s through the manager: %.3f s, flac alone: %.3f s (medians), ratio %.2f (target <= 1.10)\n", what, a,
                b, a / b);
}

bool measure(const fs::path& dir, const fs::path& pcm, long reps) {
    velmor::ScriptedPrompts prompts;
    velmor::TWaveObjectManager manager(prompts);
    manager.FTempDir = (dir / "tmp").string();
    manager.FHostExeName = (dir / "velmor").string();
    manager.FThresholdOfMemoryOrDisk = 0;
    if (!manager.Initialize((dir / "PlugIn").string())) return false;
    const TWaveFormatRecord format = MakeWaveFormat(44100, 2, 16);
    const fs::path document = dir / "tmp" / "document.raw";
    fs::copy_file(pcm, document);
    if (!manager.NewFromRecording(document.string(), format)) return false;
    const int source = manager.GetActiveWave();

    // The arguments the plug-in gives flac with the dialog's defaults.
    velmor::mirrow::TFLACEncodeOptions options;
    options.DecideByEncoder = true;
    const int64_t frames = int64_t(fs::file_size(pcm) / format.BlockAlign);
    const fs::path saved = dir / "saved.flac", reference = dir / "reference.flac", decoded = dir / "decoded.raw";
    std::vector<std::string> encode{"/usr/bin/flac"};
    for (const std::string& a :
         velmor::mirrow::EncodeArguments(options, format, reference.string(), pcm.string(), frames))
        encode.push_back(a);
    std::vector<std::string> decode{"/usr/bin/flac"};
    for (const std::string& a : velmor::mirrow::DecodeArguments(format, decoded.string(), reference.string()))
        decode.push_back(a);

    std::vector<double> saves, encodes, opens, decodes;
    // flac -d into a name that does not exist, as the plug-in's decoder writes: rewriting the last run's output from
    // the start would make the file system write it all out at close, a cost the plug-in no longer has.
    auto freshDecode = [&] {
        fs::remove(decoded);
        return timed([&] { return runTool(decode); });
    };
    auto save = [&] {
        manager.ActivateWave(source);
        return manager.SaveFileAs(saved.string(), QString());
    };
    // The saved document carries the saved file's name now; flac's own file is opened instead. Closing it (and
    // deleting its data file) is not part of the open.
    auto open = [&] { return manager.OpenFile(reference.string(), QString()); };
    auto closeOpened = [&] {
        if (manager.GetActiveWave() != source) manager.CloseFile();
    };
    for (long i = 0; i < reps; ++i) {
        // Alternating which goes first keeps the page cache and the disk fair to both.
        if (i % 2) {
            saves.push_back(timed(save));
            encodes.push_back(timed([&] { return runTool(encode); }));
            opens.push_back(timed(open));
            closeOpened();
            decodes.push_back(freshDecode());
        } else {
            encodes.push_back(timed([&] { return runTool(encode); }));
            saves.push_back(timed(save));
            decodes.push_back(freshDecode());
            opens.push_back(timed(open));
            closeOpened();
        }
        if (saves.back() < 0 || encodes.back() < 0 || opens.back() < 0 || decodes.back() < 0) {
            std::fprintf(stderr, "save %.3f, flac %.3f, open %.3f, flac -d %.3f; %s\n", saves.back(), encodes.back(),
                         opens.back(), decodes.back(), qPrintable(prompts.texts().join('\n')));
            return false;
        }
        std::printf("  run %ld: save %.3f s, flac %.3f s; open %.3f s, flac -d %.3f s\n", i + 1, saves.back(),
                    encodes.back(), opens.back(), decodes.back());
    }
    report("save", saves, encodes);
    report("open", opens, decodes);
    manager.Finalize();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTimer answering;
    answerDialogs(answering);
    const auto folder = velmor::test::TestFolder::forBenchmark("flac-bench");
    const fs::path& dir = folder.path();
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    const long reps = std::max(1L, envNumber("VELMOR_BENCH_REPS", 3));

    fs::create_directories(dir / "PlugIn");
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "BACKEND");
    fs::copy_file(VELMOR_MIRROW_PLUGIN, dir / "PlugIn" / "Mirrow.so");
    for (const char* tool : {"flac", "metaflac"})
        fs::create_symlink(std::string("/usr/bin/") + tool, dir / "BACKEND" / tool);
    const fs::path pcm = dir / "hour.raw";
    writePcm(pcm, minutes);
    std::printf("data: %.1f MB of 44.1 kHz 16-bit stereo, %ld repetitions\n", double(fs::file_size(pcm)) / 1e6, reps);

    const bool measured = measure(dir, pcm, reps);
    if (!measured) std::fprintf(stderr, "a save, an open or a flac run failed\n");
    return measured ? 0 : 1;
}
