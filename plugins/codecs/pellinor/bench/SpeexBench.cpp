// Saving a one-hour 44.1 kHz 16-bit stereo document as Speex and opening it again, the way the program does it (the
// document manager, the real loader, Pellinor.so with speexenc and speexdec in BACKEND, the options and decode
// dialogs answered at once), against speexenc and speexdec alone with the same arguments on the same data, side by
// side in one run. Prints the median of each and their ratios; the target is <= 1.1 for both. Both decoders write a
// file that did not exist.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60); VELMOR_BENCH_REPS: repetitions of each (default 3).
#include "ManagerBench.h"
#include "SpeexTools.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

using namespace velmor::bench;

int main(int argc, char** argv) {
    // The arguments the plug-in gives the tools with the dialogs' defaults.
    auto arguments = [](const TWaveFormatRecord& format, const fs::path& pcm, const fs::path& reference,
                        const fs::path& decoded) {
        using namespace velmor::pellinor;
        return SaveOpenCodec::Tools{
            command("/usr/bin/speexenc",
                    EncodeArguments(TSpeexEncodeOptions{}, format, pcm.string(), reference.string())),
            command("/usr/bin/speexdec", DecodeArguments(TSpeexDecodeOptions{}, reference.string(), decoded.string()))};
    };
    return runSaveOpenBench(argc, argv,
                            {.tag = "speex-bench",
                             .plugIn = VELMOR_PELLINOR_PLUGIN,
                             .plugInName = "Pellinor.so",
                             .backend = {"speexenc", "speexdec"},
                             .extension = ".spx",
                             .encoder = "speexenc",
                             .decoder = "speexdec",
                             .alone = "the tool alone",
                             .failure = "a save, an open or a tool run failed",
                             .arguments = arguments});
}
