// Cut and paste of ten minutes in the middle of a document of 16-bit stereo 44.1 kHz audio held in a temporary file,
// one hour and three hours long, with undo recorded and the clip in a clip file; each against the bytes a cut and a
// paste must move at the least, copied once with plain reads and writes of the same piece size: the ten minutes into
// the clip and back, and the audio behind them away and back, in the same kind of files. Target: at most 1.5x.
// VELMOR_EDIT_BENCH_HOURS picks the lengths (default "1,3"); the documents (0.6 and 1.9 GB) are written before timing
// starts to a folder under the system's temporary folder and removed at the end.
// Run: build/bench/edit_bench
#include "TInternalClipboard.h"
#include "TUndoRedoManager.h"
#include "TWaveEditor.h"
#include "WaveFormat.h"

#include "BenchRatio.h"
#include "File.h"
#include "ScriptedPrompts.h"
#include "TestFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velmor;

namespace {

const TWaveFormatRecord kFormat = MakeWaveFormat(44100, 2, 16);
const int64_t kCut = 600 * int64_t(kFormat.AvgBytesPerSec);
const int64_t kPiece = 2 * int64_t(kFormat.AvgBytesPerSec); // the editor's piece size

struct BenchFolder {
    velmor::test::TestFolder folder{"edit-bench"};
    fs::path dir = folder.path();
    BenchFolder() { fs::create_directories(dir / "tmp"); }
};

BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

// One document length: its source file and where the cut lies.
struct Document {
    int hours;
    fs::path raw;
    int64_t size, start, tail;

    explicit Document(int h)
        : hours(h), raw(folder().dir / ("in" + std::to_string(h) + "h.raw")),
          size(int64_t(h) * 3600 * kFormat.AvgBytesPerSec),
          start(RoundDownToFrame((size - kCut) / 2, kFormat.BlockAlign)), tail(size - start - kCut) {
        std::ofstream out(raw, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 31);
        for (int64_t at = 0; at < size; at += int64_t(chunk.size()))
            out.write(chunk.data(), std::streamsize(std::min<int64_t>(int64_t(chunk.size()), size - at)));
    }
    // The least a cut and a paste move: the selection into the clip and back, the tail away and back.
    int64_t moved() const { return 2 * kCut + 2 * tail; }
};

std::string tmp() { return (folder().dir / "tmp").string(); }

void cutAndPaste(benchmark::State& state, const Document& d) {
    ScriptedPrompts prompts;
    UndoWarningSettings record; // large steps are recorded without asking
    record.NoMoreUndoRedoDataSizeWarn = true;
    record.NoMoreUndoRedoDataSizeWarnAction = 1;
    TUndoRedoManager undo(prompts, record);
    TInternalClipboard board(prompts);
    board.SetTempDir(tmp());
    board.SetThreshold(1024);
    EditClipOf<TInternalClipboard> clip(board);
    TWaveObject doc(prompts);
    doc.Reset(1);
    doc.FFormat = kFormat;
    if (!doc.OpenRaw(0, tmp(), d.raw.string()) || !undo.OpenItem(1, tmp())) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        TWaveEditor editor(doc, undo, prompts, &clip);
        WaveObjectView(&doc).SetSelection(d.start, d.start + kCut);
        if (!editor.Cut()) state.SkipWithError("cut failed");
        WaveObjectView(&doc).SetSelection(d.start, d.start);
        if (!editor.Paste()) state.SkipWithError("paste failed");
        if (undo.Item(1)->Position() != 2 || doc.FDataLength != d.size) state.SkipWithError("steps not recorded");
        state.PauseTiming();
        undo.Purge(1);
        board.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * d.moved());
    undo.CloseItem(1);
    doc.FreeData();
}

bool copyPieces(platform::File& from, int64_t fromAt, platform::File& to, int64_t toAt, int64_t length,
                std::vector<char>& buffer) {
    // Towards the end of the same file from the back, so that nothing is overwritten before it is read.
    const bool backwards = &from == &to && toAt > fromAt;
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min(kPiece, length - done);
        const int64_t at = backwards ? length - done - n : done;
        if (!from.readAt(fromAt + at, buffer.data(), n) || !to.writeAt(toAt + at, buffer.data(), n)) return false;
        done += n;
    }
    return true;
}

// The same moves done once each in a copy of the document, as plain reads and writes: the ten minutes into a new
// clip file, the tail down over them, the tail back up, the clip back into the room made.
void movedBytesCopied(benchmark::State& state, const Document& d) {
    const fs::path copy = folder().dir / "moved.raw", clipFile = folder().dir / "clip.raw";
    fs::copy_file(d.raw, copy, fs::copy_options::overwrite_existing);
    platform::File doc;
    if (!doc.open(copy.string(), platform::File::Mode::ReadWrite)) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(kPiece));
    for (auto _ : state) {
        std::ofstream(clipFile, std::ios::binary).flush();
        platform::File clip;
        const bool ok = clip.open(clipFile.string(), platform::File::Mode::ReadWrite) &&
                        copyPieces(doc, d.start, clip, 0, kCut, buffer) &&
                        copyPieces(doc, d.start + kCut, doc, d.start, d.tail, buffer) &&
                        copyPieces(doc, d.start, doc, d.start + kCut, d.tail, buffer) &&
                        copyPieces(clip, 0, doc, d.start, kCut, buffer);
        if (!ok) state.SkipWithError("copy failed");
        clip.close();
        fs::remove(clipFile);
    }
    state.SetBytesProcessed(state.iterations() * d.moved());
    doc.close();
    fs::remove(copy);
}

std::vector<int> hours() {
    const char* list = std::getenv("VELMOR_EDIT_BENCH_HOURS");
    std::vector<int> out;
    for (const char* p = list ? list : "1,3"; *p;) {
        char* end = nullptr;
        const long h = std::strtol(p, &end, 10);
        if (end == p) break;
        if (h > 0 && h <= 6) out.push_back(int(h));
        p = *end ? end + 1 : end;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::unique_ptr<Document>> documents;
    std::vector<bench::Ratio> ratios;
    for (int h : hours()) {
        documents.push_back(std::make_unique<Document>(h)); // written before timing starts
        const Document& d = *documents.back();
        const std::string suffix = "/" + std::to_string(h) + "h";
        benchmark::RegisterBenchmark(("MovedBytesCopied" + suffix).c_str(), movedBytesCopied, std::cref(d))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("CutAndPasteTenMinutes" + suffix).c_str(), cutAndPaste, std::cref(d))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        ratios.push_back({"CutAndPasteTenMinutes" + suffix, "MovedBytesCopied" + suffix, 1.5});
    }
    const int result = bench::runWithRatios(argc, argv, std::move(ratios), 7);
    documents.clear();
    return result;
}
