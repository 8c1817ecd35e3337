// Saving a one-hour 44.1 kHz 16-bit stereo document as FLAC and opening it again, the way the program does it (the
// document manager, the real loader, Mirrow.so with flac and metaflac in BACKEND, the options and decode dialogs
// answered at once), against flac alone with the same arguments on the same data, side by side in one run. Prints
// the median of each and their ratios; the target is <= 1.1 for both. Both decoders write a file that did not exist.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60); VELMOR_BENCH_REPS: repetitions of each (default 3).
#include "FlacTools.h"
#include "ManagerBench.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

using namespace velmor::bench;

int main(int argc, char** argv) {
    // The arguments the plug-in gives flac with the dialog's defaults.
    auto arguments = [](const TWaveFormatRecord& format, const fs::path& pcm, const fs::path& reference,
                        const fs::path& decoded) {
        using namespace velmor::mirrow;
        TFLACEncodeOptions options;
        options.DecideByEncoder = true;
        const int64_t frames = int64_t(fs::file_size(pcm) / format.BlockAlign);
        return SaveOpenCodec::Tools{
            command("/usr/bin/flac", EncodeArguments(options, format, reference.string(), pcm.string(), frames)),
            command("/usr/bin/flac", DecodeArguments(format, decoded.string(), reference.string()))};
    };
    return runSaveOpenBench(argc, argv,
                            {.tag = "flac-bench",
                             .plugIn = VELMOR_MIRROW_PLUGIN,
                             .plugInName = "Mirrow.so",
                             .backend = {"flac", "metaflac"},
                             .extension = ".flac",
                             .encoder = "flac",
                             .decoder = "flac -d",
                             .alone = "flac alone",
                             .failure = "a save, an open or a flac run failed",
                             .arguments = arguments});
}
