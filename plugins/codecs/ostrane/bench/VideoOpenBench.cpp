// Opening the sound of a one-hour AVI (small MJPEG pictures at 5 a second, 128 kbit/s MP3) the way the program does
// it (the document manager, the real loader, Ostrane.so with Kestrin.so beside the program, the dialog answered with
// Decode!, a temporary-file document) against a plain gst-launch-1.0 pipeline on the same file (decodebin, the sound
// through audioconvert and audioresample as S16LE into filesink, the pictures into fakesink), one run each, side by
// side. Prints both times and their ratio; the target is <= 1.1.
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

const std::string kLaunch = "/usr/bin/gst-launch-1.0";

bool makeAvi(const fs::path& avi, long minutes) {
    const long seconds = minutes * 60;
    return runTool({kLaunch,
                    "-q",
                    "videotestsrc",
                    "num-buffers=" + std::to_string(seconds * 5),
                    "!",
                    "video/x-raw,width=32,height=24,framerate=5/1",
                    "!",
                    "jpegenc",
                    "!",
                    "avimux",
                    "name=m",
                    "!",
                    "filesink",
                    "location=" + avi.string(),
                    "audiotestsrc",
                    "num-buffers=" + std::to_string(seconds * 10),
                    "samplesperbuffer=4410",
                    "!",
                    "audio/x-raw,rate=44100,channels=2",
                    "!",
                    "lamemp3enc",
                    "bitrate=128",
                    "!",
                    "m."});
}

bool measure(const fs::path& dir, const fs::path& avi) {
    velmor::ScriptedPrompts prompts;
    velmor::TWaveObjectManager manager(prompts);
    manager.FTempDir = (dir / "tmp").string();
    manager.FHostExeName = (dir / "velmor").string();
    manager.FThresholdOfMemoryOrDisk = 0;
    if (!manager.Initialize((dir / "PlugIn").string())) return false;

    const std::vector<std::string> gst{kLaunch,
                                       "-q",
                                       "filesrc",
                                       "location=" + avi.string(),
                                       "!",
                                       "decodebin",
                                       "name=d",
                                       "d.",
                                       "!",
                                       "audio/x-raw",
                                       "!",
                                       "queue",
                                       "!",
                                       "audioconvert",
                                       "!",
                                       "audioresample",
                                       "!",
                                       "audio/x-raw,format=S16LE,layout=interleaved",
                                       "!",
                                       "filesink",
                                       "location=" + (dir / "reference.raw").string(),
                                       "d.",
                                       "!",
                                       "video/x-raw",
                                       "!",
                                       "queue",
                                       "!",
                                       "fakesink"};
    const double tool = timed([&] { return runTool(gst); });
    const double open = timed([&] { return manager.OpenFile(avi.string(), QString()); });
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
                         ("velmor-video-open-bench-" + std::to_string(getpid()));
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    fs::create_directories(dir / "PlugIn");
    fs::create_directories(dir / "tmp");
    fs::permissions(dir, fs::perms(0755));
    fs::copy_file(VELMOR_OSTRANE_PLUGIN, dir / "PlugIn" / "Ostrane.so");
    fs::copy_file(VELMOR_KESTRIN_LIBRARY, dir / "Kestrin.so");
    const fs::path avi = dir / "hour.avi";
    const bool made = makeAvi(avi, minutes);
    std::printf("source: %.1f MB of AVI, %ld minutes\n", made ? double(fs::file_size(avi)) / 1e6 : 0.0, minutes);
    const bool measured = made && measure(dir, avi);
    if (!measured) std::fprintf(stderr, "making the AVI, the open or the gst-launch run failed\n");
    fs::remove_all(dir);
    return measured ? 0 : 1;
}
