// Reading a temporary-file document window by window against one plain sequential read of the same file, both
// from the page cache after the first pass. VELMOR_BENCH_MB sets the file size (default 1024).
// Run: build/bench/document_bench
#include "TWaveObject.h"

#include "BenchRatio.h"
#include "ScriptedPrompts.h"
#include "TestFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using namespace velmor;

namespace {

// One input file shared by both benchmarks, in a test folder whose tmp subfolder receives the
// document's temporary data file.
struct BenchFile {
    velmor::test::TestFolder folder{"bench"};
    fs::path dir = folder.path();
    fs::path raw = dir / "in.raw";
    int64_t size = 0;

    BenchFile() {
        const char* mb = std::getenv("VELMOR_BENCH_MB");
        // The megabyte count is shifted by 20 to give bytes. The file is written in whole 1 MiB
        // chunks, and 0 leaves it empty.
        size = int64_t(mb ? std::atoll(mb) : 1024) << 20;
        fs::create_directories(dir / "tmp");
        std::ofstream out(raw, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 31);
        for (int64_t at = 0; at < size; at += int64_t(chunk.size()))
            out.write(chunk.data(), std::streamsize(chunk.size()));
    }
};

// The function-local static writes the file once, on the first call.
BenchFile& benchFile() {
    static BenchFile file;
    return file;
}

void WindowByWindow(benchmark::State& state) {
    ScriptedPrompts prompts;
    TWaveObject doc(prompts);
    doc.Reset(1);
    doc.FFormat = MakeWaveFormat(44100, 2, 16);
    // A threshold of 0 puts the data in a temporary file, so each LoadWindow reads from disk.
    if (!doc.OpenRaw(0, (benchFile().dir / "tmp").string(), benchFile().raw.string())) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        // Steps through the whole data one window size at a time.
        for (int64_t at = 0; at < doc.FDataLength; at += doc.FBufferSize) benchmark::DoNotOptimize(doc.LoadWindow(at));
    }
    // FDataLength can exceed the file's size by the padding up to a whole frame.
    state.SetBytesProcessed(state.iterations() * doc.FDataLength);
    doc.FreeData();
}

void PlainRead(benchmark::State& state) {
    // Reads of 524288 bytes each.
    std::vector<char> buffer(4 * 131072);
    for (auto _ : state) {
        const int fd = ::open(benchFile().raw.c_str(), O_RDONLY | O_CLOEXEC);
        while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::ClobberMemory();
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * benchFile().size);
}

} // namespace

// Each benchmark runs exactly three iterations.
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WindowByWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv) {
    // Calling it here keeps the file writing out of the timed iterations.
    benchFile(); // written before timing starts
    return bench::runWithRatios(argc, argv, {{"WindowByWindow", "PlainRead", 1.5}});
}
