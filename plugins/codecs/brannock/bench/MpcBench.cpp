// Saving a one-hour 44.1 kHz 16-bit stereo document as Musepack and opening it again, the way the program does it
// (the document manager, the real loader, Brannock.so with mpcenc and mpcdec in BACKEND, the options and decode
// dialogs answered at once), against mpcenc and mpcdec alone with the same arguments on the same data, side by side
// in one run. Prints the median of each and their ratios; the target is <= 1.1 for both. Both decoders write a file
// that did not exist.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60); VELMOR_BENCH_REPS: repetitions of each (default 3).
#include "ManagerBench.h"
#include "MpcTools.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

using namespace velmor::bench;

int main(int argc, char** argv) {
    // The arguments the plug-in gives the tools with the dialog's defaults.
    auto arguments = [](const TWaveFormatRecord&, const fs::path& pcm, const fs::path& reference,
                        const fs::path& decoded) {
        using namespace velmor::brannock;
        return SaveOpenCodec::Tools{
            command("/usr/bin/mpcenc", EncodeArguments(TMPCEncodeOptions{}, pcm.string(), reference.string())),
            command("/usr/bin/mpcdec", DecodeArguments(reference.string(), decoded.string()))};
    };
    return runSaveOpenBench(argc, argv,
                            {.tag = "mpc-bench",
                             .plugIn = VELMOR_BRANNOCK_PLUGIN,
                             .plugInName = "Brannock.so",
                             .backend = {"mpcenc", "mpcdec"},
                             .extension = ".mpc",
                             .encoder = "mpcenc",
                             .decoder = "mpcdec",
                             .alone = "the tool alone",
                             .failure = "a save, an open or a tool run failed",
                             .arguments = arguments});
}
