// Opening a one-hour 128 kbit/s 44.1 kHz stereo MP3 the way the program does it (the document manager, the real
// loader, Corvand.so with Kestrin.so beside the program, the decode dialog answered with Decode!, a temporary-file
// document) against `gst-launch-1.0 filesrc ! decodebin ! audioconvert ! audio/x-raw,format=S16LE ! filesink` on the
// same file, one run each, side by side. Prints both times and their ratio; the target is <= 1.1.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60).
#include "CodecBench.h"
#include "ScriptedPrompts.h"
#include "TWaveObjectManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace velmor::bench;

namespace {

bool measure(const fs::path& dir, const fs::path& mp3) {
    velmor::ScriptedPrompts prompts;
    velmor::TWaveObjectManager manager(prompts);
    manager.FTempDir = (dir / "tmp").string();
    manager.FHostExeName = (dir / "velmor").string();
    manager.FThresholdOfMemoryOrDisk = 0;
    if (!manager.Initialize((dir / "PlugIn").string())) return false;

    const std::vector<std::string> gst{"/usr/bin/gst-launch-1.0",
                                       "-q",
                                       "filesrc",
                                       "location=" + mp3.string(),
                                       "!",
                                       "decodebin",
                                       "!",
                                       "audioconvert",
                                       "!",
                                       "audio/x-raw,format=S16LE",
                                       "!",
                                       "filesink",
                                       "location=" + (dir / "reference.raw").string()};
    const double tool = timed([&] { return runTool(gst); });
    const double open = timed([&] { return manager.OpenFile(mp3.string(), QString()); });
    const int64_t bytes = open >= 0 ? manager.ActiveWave()->FDataLength : 0;
    manager.Finalize();
    if (tool < 0 || open < 0) {
        std::fprintf(stderr, "open %.3f s, gst-launch %.3f s; %s\n", open, tool,
                     qPrintable(prompts.texts().join('\n')));
        return false;
    }
    std::printf("decoded: %.1f MB through the manager, %.1f MB by gst-launch\n", double(bytes) / 1e6,
                double(fs::file_size(dir / "reference.raw")) / 1e6);
    std::printf("open through the manager: %.3f s, gst-launch-1.0: %.3f s, ratio %.3f (target <= 1.1)\n", open, tool,
                open / tool);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* decode = modal->findChild<QAbstractButton*>(QStringLiteral("ButtonDecode"))) decode->click();
    });
    answering.start(1);
    const char* base = std::getenv("VELMOR_BENCH_DIR");
    const fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                         ("velmor-mp3-open-bench-" + std::to_string(getpid()));
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    fs::create_directories(dir / "PlugIn");
    fs::create_directories(dir / "tmp");
    fs::permissions(dir, fs::perms(0755));
    fs::copy_file(VELMOR_CORVAND_PLUGIN, dir / "PlugIn" / "Corvand.so");
    fs::copy_file(VELMOR_KESTRIN_LIBRARY, dir / "Kestrin.so");
    const fs::path pcm = dir / "hour.raw", mp3 = dir / "hour.mp3";
    writePcm(pcm, minutes);
    const bool made = runTool({"/usr/bin/lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                               "--little-endian", "-m", "j", "-b", "128", pcm.string(), mp3.string()});
    fs::remove(pcm);
    std::printf("source: %.1f MB of MP3, %ld minutes\n", made ? double(fs::file_size(mp3)) / 1e6 : 0.0, minutes);
    const bool measured = made && measure(dir, mp3);
    if (!measured) std::fprintf(stderr, "making the MP3, the open or the gst-launch run failed\n");
    fs::remove_all(dir);
    return measured ? 0 : 1;
}
