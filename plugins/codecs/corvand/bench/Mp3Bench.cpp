// Saving a one-hour 44.1 kHz 16-bit stereo document as MP3 the way the program does it (the document manager, the
// real loader, Corvand.so, the options dialog answered with its defaults: CBR 128 kbit/s, joint stereo, q 5) against
// `lame -r` with the same settings on the same data, one run each, side by side. Prints both times and their ratio;
// the target is <= 1.05.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60).
#include "ManagerBench.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace velmor::bench;

namespace {

bool measure(const fs::path& dir, const fs::path& pcm) {
    ManagerRig rig(dir);
    if (!rig.start() || !rig.newDocument(pcm, MakeWaveFormat(44100, 2, 16))) return false;

    // The library's defaults have no ReplayGain analysis; the lame program's have.
    const std::vector<std::string> lame{"/usr/bin/lame",
                                        "--quiet",
                                        "-r",
                                        "-s",
                                        "44.1",
                                        "--bitwidth",
                                        "16",
                                        "--signed",
                                        "--little-endian",
                                        "-m",
                                        "j",
                                        "-b",
                                        "128",
                                        "-q",
                                        "5",
                                        "--noreplaygain",
                                        pcm.string(),
                                        (dir / "reference.mp3").string()};
    const double tool = timed([&] { return runTool(lame); });
    const double save = timed([&] { return rig.manager.SaveFileAs((dir / "saved.mp3").string(), QString()); });
    rig.manager.Finalize();
    if (tool < 0 || save < 0) {
        std::fprintf(stderr, "save %.3f s, lame %.3f s; %s\n", save, tool, qPrintable(rig.prompted()));
        return false;
    }
    std::printf("save through the manager: %.3f s, lame -r: %.3f s, ratio %.3f (target <= 1.05)\n", save, tool,
                save / tool);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv, {"ButtonOK"});
    const auto folder = velmor::test::TestFolder::forBenchmark("mp3-bench");
    const fs::path& dir = folder.path();
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    installPlugIn(dir, VELMOR_CORVAND_PLUGIN, "Corvand.so");
    const fs::path pcm = dir / "hour.raw";
    writePcm(pcm, minutes);
    std::printf("data: %.1f MB of 44.1 kHz 16-bit stereo\n", double(fs::file_size(pcm)) / 1e6);
    const bool measured = measure(dir, pcm);
    if (!measured) std::fprintf(stderr, "the save or the lame run failed\n");
    return measured ? 0 : 1;
}
