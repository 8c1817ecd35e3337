// Opening a one-hour 128 kbit/s 44.1 kHz stereo MP3 the way the program does it (the document manager, the real
// loader, Corvand.so with Kestrin.so beside the program, the decode dialog answered with Decode!, a temporary-file
// document) against `gst-launch-1.0 filesrc ! decodebin ! audioconvert ! audio/x-raw,format=S16LE ! filesink` on the
// same file, one run each, side by side. Prints both times and their ratio; the target is <= 1.1.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60).
#include "ManagerBench.h"

#include <filesystem>

namespace fs = std::filesystem;

using namespace velmor::bench;

int main(int argc, char** argv) {
    auto make = [](const fs::path& mp3, long minutes) {
        const fs::path pcm = mp3.parent_path() / "hour.raw";
        writePcm(pcm, minutes);
        const bool made = runTool({"/usr/bin/lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                                   "--little-endian", "-m", "j", "-b", "128", pcm.string(), mp3.string()});
        fs::remove(pcm);
        return made;
    };
    auto reference = [](const fs::path& mp3, const fs::path& raw) {
        return gstLaunch({"filesrc", "location=" + mp3.string(), "!", "decodebin", "!", "audioconvert", "!",
                          "audio/x-raw,format=S16LE", "!", "filesink", "location=" + raw.string()});
    };
    return runOpenBench(argc, argv,
                        {.tag = "mp3-open-bench",
                         .plugIn = VELMOR_CORVAND_PLUGIN,
                         .plugInName = "Corvand.so",
                         .kestrin = VELMOR_KESTRIN_LIBRARY,
                         .fileName = "hour.mp3",
                         .kind = "MP3",
                         .failure = "making the MP3, the open or the gst-launch run failed",
                         .make = make,
                         .reference = reference});
}
