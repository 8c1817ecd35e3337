// Opening the sound of a one-hour AVI (small MJPEG pictures at 5 a second, 128 kbit/s MP3) the way the program does
// it (the document manager, the real loader, Ostrane.so with Kestrin.so beside the program, the dialog answered with
// Decode!, a temporary-file document) against a plain gst-launch-1.0 pipeline on the same file (decodebin, the sound
// through audioconvert and audioresample as S16LE into filesink, the pictures into fakesink), one run each, side by
// side. Prints both times and their ratio; the target is <= 1.1.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60).
#include "ManagerBench.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

using namespace velmor::bench;

int main(int argc, char** argv) {
    auto make = [](const fs::path& avi, long minutes) {
        const long seconds = minutes * 60;
        return runTool(gstLaunch({"videotestsrc",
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
                                  "m."}));
    };
    auto reference = [](const fs::path& avi, const fs::path& raw) {
        return gstLaunch({"filesrc",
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
                          "location=" + raw.string(),
                          "d.",
                          "!",
                          "video/x-raw",
                          "!",
                          "queue",
                          "!",
                          "fakesink"});
    };
    return runOpenBench(argc, argv,
                        {.tag = "video-open-bench",
                         .plugIn = VELMOR_OSTRANE_PLUGIN,
                         .plugInName = "Ostrane.so",
                         .kestrin = VELMOR_KESTRIN_LIBRARY,
                         .fileName = "hour.avi",
                         .kind = "AVI",
                         .failure = "making the AVI, the open or the gst-launch run failed",
                         .make = make,
                         .reference = reference});
}
