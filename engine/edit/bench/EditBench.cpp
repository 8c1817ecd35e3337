// Cut and paste of ten minutes in the middle of an hour of 16-bit stereo 44.1 kHz audio held in a temporary file,
// with undo recorded and the clip in a clip file, against one plain read/write copy of the same document bytes.
// VELMOR_EDIT_BENCH_SECONDS sets the document length (default 3600); the cut is a sixth of it.
#include "TInternalClipboard.h"
#include "TUndoRedoManager.h"
#include "TWaveEditor.h"
#include "WaveFormat.h"

#include "ScriptedPrompts.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using namespace velmor;

namespace {

const TWaveFormatRecord kFormat = MakeWaveFormat(44100, 2, 16);

struct BenchFile {
    fs::path dir = fs::temp_directory_path() / ("velmor-edit-bench-" + std::to_string(getpid()));
    fs::path raw = dir / "in.raw";
    int64_t size = 0;

    BenchFile() {
        const char* seconds = std::getenv("VELMOR_EDIT_BENCH_SECONDS");
        size = int64_t(seconds ? std::atoll(seconds) : 3600) * kFormat.AvgBytesPerSec;
        fs::create_directories(dir / "tmp");
        std::ofstream out(raw, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 31);
        for (int64_t at = 0; at < size; at += int64_t(chunk.size()))
            out.write(chunk.data(), std::streamsize(std::min<int64_t>(int64_t(chunk.size()), size - at)));
    }
    ~BenchFile() { fs::remove_all(dir); }
    std::string tmp() const { return (dir / "tmp").string(); }
};

BenchFile& benchFile() {
    static BenchFile file;
    return file;
}

void CutAndPasteTenMinutes(benchmark::State& state) {
    ScriptedPrompts prompts;
    UndoWarningSettings record; // large steps are recorded without asking
    record.NoMoreUndoRedoDataSizeWarn = true;
    record.NoMoreUndoRedoDataSizeWarnAction = 1;
    TUndoRedoManager undo(prompts, record);
    TInternalClipboard board(prompts);
    board.SetTempDir(benchFile().tmp());
    board.SetThreshold(1024);
    EditClipOf<TInternalClipboard> clip(board);
    TWaveObject doc(prompts);
    doc.Reset(1);
    doc.FFormat = kFormat;
    if (!doc.OpenRaw(0, benchFile().tmp(), benchFile().raw.string()) || !undo.OpenItem(1, benchFile().tmp())) {
        state.SkipWithError("open failed");
        return;
    }
    const int64_t cut = RoundDownToFrame(doc.FDataLength / 6, kFormat.BlockAlign);
    const int64_t start = RoundDownToFrame((doc.FDataLength - cut) / 2, kFormat.BlockAlign);
    for (auto _ : state) {
        TWaveEditor editor(doc, undo, prompts, &clip);
        WaveObjectView(&doc).SetSelection(start, start + cut);
        if (!editor.Cut()) state.SkipWithError("cut failed");
        WaveObjectView(&doc).SetSelection(start, start);
        if (!editor.Paste()) state.SkipWithError("paste failed");
        if (undo.Item(1)->Position() != 2) state.SkipWithError("steps not recorded");
        state.PauseTiming();
        undo.Purge(1);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * doc.FDataLength);
    undo.CloseItem(1);
    doc.FreeData();
}

void PlainCopy(benchmark::State& state) {
    std::vector<char> buffer(2 * kFormat.AvgBytesPerSec);
    const fs::path copy = benchFile().dir / "copy.raw";
    for (auto _ : state) {
        const int in = ::open(benchFile().raw.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
            if (::write(out, buffer.data(), size_t(n)) != n) state.SkipWithError("write failed");
        ::close(out);
        ::close(in);
    }
    state.SetBytesProcessed(state.iterations() * benchFile().size);
    fs::remove(copy);
}

} // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CutAndPasteTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchFile(); // written before timing starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
