/*
 * Carries out the editing commands on a TWaveObject (copy, cut, delete, trim, paste, mix-paste,
 * copy to a new document) and replays the undo and redo steps that TUndoRedoManager holds for it.
 * A changing command checks playback and the data file, then asks shouldRecord whether to record.
 * If so, beginStep writes the undo side: a header holding region, view and replace region,
 * followed by the bytes about to change. The command then changes the data through resizeRange and
 * the clip, and endStep writes the redo side. A failure after the change calls rollBack, which
 * replays the undo side. Data lives in one block or in a temporary file seen through a window;
 * resizeMemory and resizeFile handle the two, and both end in takeData.
 */
#include "TWaveEditor.h"

#include "EngineCaptions.h"
#include "ExpandFile.h"
#include "File.h"
#include "Prompts.h"
#include "TUndoRedoManager.h"
#include "UiTurns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmor {

using platform::File;

namespace {

// Offsets in a range side's header: region to restore, view to restore, region the replay replaces; the
// format-and-data side has its format after the header's 128 bytes.
constexpr int64_t kViewAt = sizeof(TWaveRegionRecord);
// Region at 0, view at kViewAt, replace region at kReplaceAt. writeSide and readHeader use these
// same offsets.
constexpr int64_t kReplaceAt = kViewAt + sizeof(TWaveViewRecord);
constexpr int64_t kFormatAt = kUndoRangeHeaderSize;
constexpr int64_t kHeader = kUndoRangeHeaderSize;
// Bytes moved or recorded in memory between two turns of the event loop.
constexpr int64_t kMemoryPiece = int64_t(1) << 20;

constexpr const char* kFormatMismatch = "剪贴板数据格式与当前文件格式不符，请先进行转换。";

// Widens the unsigned position fields to 64 bits, so differences and sums of positions may go
// negative or past 4 GiB without wrapping.
int64_t pos(uint32_t field) { return field; }

TWaveRegionRecord range(int64_t start, int64_t end) {
    TWaveRegionRecord r{};
    r.SelStart = static_cast<uint32_t>(start);
    r.SelEnd = static_cast<uint32_t>(end);
    // The length is always end minus start, so records built here pass fitsDocument's length
    // check.
    r.SelLength = static_cast<uint32_t>(end - start);
    return r;
}

struct RangeHeader {
    TWaveRegionRecord Region;
    TWaveViewRecord View;
    TWaveRegionRecord Replace;
};

RangeHeader readHeader(const unsigned char* data) {
    RangeHeader h;
    // memcpy makes the read independent of how the undo chunk is aligned.
    std::memcpy(&h.Region, data, sizeof h.Region);
    std::memcpy(&h.View, data + kViewAt, sizeof h.View);
    std::memcpy(&h.Replace, data + kReplaceAt, sizeof h.Replace);
    h.View.ViewData = nullptr; // a pointer read from a file means nothing here
    return h;
}

} // namespace

// clip may be null. Copy, Cut and both pastes then refuse, and only Delete, trims and replay work.
TWaveEditor::TWaveEditor(TWaveObject& wave, TUndoRedoManager& undo, Prompts& prompts, EditClip* clip, bool enableUndo)
    : wave_(wave), undo_(undo), prompts_(prompts), clip_(clip), enableUndo_(enableUndo) {}

void TWaveEditor::error(const char* text) { prompts_.message(kErrorCaption, text, PromptIcon::Error); }

void TWaveEditor::modified() { wave_.FSaved = false; }

bool TWaveEditor::openDataFile(File& file) {
    if (file.open(wave_.FDataFileName, File::Mode::ReadWrite)) return true;
    error("打开临时文件出错");
    return false;
}

// A command that changes a data file checks it first, so that a file deleted behind the program's back stops the
// command before it records or asks anything.
bool TWaveEditor::dataFileOpens() {
    File file;
    return wave_.FInMemory || openDataFile(file);
}

// Runs after every change. It clamps and aligns view and selection to the new data, points the
// view at it again and asks for a full redraw.
void TWaveEditor::normalise() {
    NormalizeRanges(wave_);
    UpdateViewData(wave_);
    change_.RedrawWave = true;
    change_.Repaint |= rpAll;
}

int64_t TWaveEditor::pieceSize() const {
    const uint32_t b = std::max<uint32_t>(wave_.FFormat.BlockAlign, 1);
    // The chunk size for file reads is two seconds of audio or 64 KiB, whichever is larger,
    // rounded down to whole frames. For 44100 Hz 16-bit stereo, 2 × 176400 gives 352800 bytes,
    // already a multiple of 4. A block align of 0 counts as 1.
    return RoundDownToFrame(std::max<int64_t>(2 * int64_t(wave_.FFormat.AvgBytesPerSec), 64 * 1024), b);
}

// ---- commands

bool TWaveEditor::copySelection(EditClip& clip) {
    const int64_t start = pos(wave_.FRegion.SelStart), length = pos(wave_.FRegion.SelLength);
    return wave_.FInMemory ? clip.CopyFromMemory(wave_.FFormat, wave_.FData, start, length)
                           : clip.CopyFromFile(wave_.FFormat, wave_.FDataFileName, start, length);
}

bool TWaveEditor::Copy() {
    // During playback or with nothing selected, Copy reports success without touching the clip.
    if (wave_.FPlaying || wave_.FRegion.SelLength == 0) return true;
    return clip_ && copySelection(*clip_);
}

bool TWaveEditor::Cut() { return removeSelection("剪切", true); }

bool TWaveEditor::Delete() { return removeSelection("删除", false); }

bool TWaveEditor::removeSelection(const char* caption, bool toClip) {
    if (wave_.FPlaying || wave_.FRegion.SelLength == 0 || (toClip && !clip_) || !dataFileOpens()) return false;
    const TWaveRegionRecord earlier = wave_.FRegion;
    const int64_t start = pos(earlier.SelStart), end = pos(earlier.SelEnd);
    // The undo side needs the header plus the removed bytes. The redo side needs only the header,
    // because replaying a removal inserts nothing.
    recording_ = shouldRecord(end - start + kHeader, kHeader);
    // Replaying the undo side puts the earlier selection's bytes back into the empty range
    // start..start and restores the earlier selection.
    if (recording_ && !beginStep(umRangeUndo, caption, earlier, range(start, start), start, end - start)) return false;
    // Audio whose copy failed stays where it is.
    if ((toClip && !copySelection(*clip_)) || !DeleteRegionData()) {
        cancelStep();
        return false;
    }
    // The view moves off the removed range before the selection collapses to the cut point.
    viewAfterChange(start, end, false);
    wave_.FRegion = range(start, start);
    normalise();
    // The redo side replaces start..end with nothing. If it cannot be written, endStep rolls the
    // change back and the document stays saved as before.
    if (recording_ && !endStep(umRangeRedo, range(start, end), start, 0)) return false;
    modified();
    return true;
}

bool TWaveEditor::TrimLeft() { return trim("删左", 0, pos(wave_.FRegion.SelStart)); }

bool TWaveEditor::TrimRight() { return trim("删右", pos(wave_.FRegion.SelEnd), wave_.FDataLength); }

// Removes start..end, the part outside the selection; the history restores the selection as it was.
bool TWaveEditor::trim(const char* caption, int64_t start, int64_t end) {
    if (wave_.FPlaying || end <= start || !dataFileOpens()) return false;
    const TWaveRegionRecord earlier = wave_.FRegion;
    // A left trim removes 0..SelStart, so the kept selection moves down to begin at 0. The view is
    // reset to start at 0 with its old length.
    const bool left = start == 0;
    recording_ = shouldRecord(end - start + kHeader, kHeader);
    if (recording_ && !beginStep(umRangeUndo, caption, earlier, range(start, start), start, end - start)) return false;
    // DeleteRegionData removes whatever FRegion covers, so the removal range is made the region
    // first and the earlier selection is put back if deletion fails.
    wave_.FRegion = range(start, end);
    if (!DeleteRegionData()) {
        wave_.FRegion = earlier;
        cancelStep();
        return false;
    }
    TWaveViewRecord& view = wave_.FView;
    if (left) {
        wave_.FRegion = range(0, pos(earlier.SelLength));
        view.ViewStart = 0;
        view.ViewEnd = view.ViewLength;
    } else {
        wave_.FRegion = earlier;
    }
    // In either case the view end is pulled back inside the shorter data.
    view.ViewEnd = static_cast<uint32_t>(std::min<int64_t>(pos(view.ViewEnd), wave_.FDataLength));
    normalise();
    if (recording_ && !endStep(umRangeRedo, range(start, end), start, 0)) return false;
    modified();
    return true;
}

bool TWaveEditor::pasteChecked(int64_t& clipSize) {
    if (wave_.FPlaying || !clip_ || !clip_->HasData()) return false;
    TWaveFormatRecord format{};
    clip_->GetFormat(format);
    // Any field of the clip's format that differs from the document's refuses the paste with the
    // conversion message. A negative clip size also refuses.
    if (format != wave_.FFormat) {
        error(kFormatMismatch);
        return false;
    }
    clipSize = clip_->GetDataSize();
    return clipSize >= 0 && dataFileOpens();
}

bool TWaveEditor::Paste() {
    int64_t size = 0;
    if (!pasteChecked(size)) return false;
    const TWaveRegionRecord earlier = wave_.FRegion;
    const int64_t start = pos(earlier.SelStart), length = pos(earlier.SelLength);
    // Written as a subtraction so the check itself cannot overflow. For example, 4000 bytes with a
    // 400-byte selection and a 1000-byte clip need 4600 to stay within kMaxDocumentBytes.
    if (wave_.FDataLength - length > kMaxDocumentBytes - size) {
        error("内存不足");
        return false;
    }
    // Undo needs the replaced selection, and redo needs the clip's bytes.
    recording_ = shouldRecord(length + kHeader, size + kHeader);
    if (recording_ && !beginStep(umRangeUndo, "粘贴", earlier, range(start, start + size), start, length)) return false;
    // The selection is first resized to the clip's size; the clip then writes into that room at
    // start.
    if (!resizeRange(start, length, size)) {
        cancelStep();
        return false;
    }
    const int32_t result = wave_.FInMemory ? clip_->PasteToMemory(wave_.FFormat, wave_.FData, start)
                                           : clip_->PasteToFile(wave_.FFormat, wave_.FDataFileName, start);
    // A file document reloads its window, so FData shows the bytes just written.
    refreshWindow();
    if (result != EditClip::kDone) {
        // The room made for the clip goes again; the recorded undo side puts back what the clip overwrote.
        if (recording_)
            rollBack();
        else
            resizeRange(start, size, length);
        normalise();
        return false;
    }
    // The view and the selection come back as they were before the paste, normalised to the new
    // length.
    viewAfterChange(start, start + length, false);
    wave_.FRegion = earlier;
    normalise();
    // The pasted bytes are often the ones the cut before took away: the store keeps them once.
    if (recording_ && !endStep(umRangeRedo, range(start, start + length), start, size, true)) return false;
    modified();
    return true;
}

bool TWaveEditor::PasteMix() {
    int64_t size = 0;
    // Mixing needs a caret, not a selection. It overwrites in place only the bytes left after
    // start. For example, a 1000-byte clip at 3600 in 4000 bytes mixes 400 bytes.
    if (wave_.FRegion.SelLength != 0 || !pasteChecked(size)) return false;
    const TWaveRegionRecord earlier = wave_.FRegion;
    const int64_t start = pos(earlier.SelStart);
    const int64_t length = std::min(size, wave_.FDataLength - start);
    // Both sides hold the same span, because mixing changes bytes without resizing.
    recording_ = shouldRecord(length + kHeader, length + kHeader);
    if (recording_ && !beginStep(umInPlace, "混合粘贴", earlier, range(start, start + length), start, length))
        return false;
    const int32_t result = wave_.FInMemory ? clip_->MixToMemory(wave_.FFormat, wave_.FData, start, length)
                                           : clip_->MixToFile(wave_.FFormat, wave_.FDataFileName, start, length);
    refreshWindow();
    if (result != EditClip::kDone) {
        if (recording_) rollBack();
        return false;
    }
    wave_.FView.ViewEnd = static_cast<uint32_t>(std::min<int64_t>(pos(wave_.FView.ViewEnd), wave_.FDataLength));
    normalise();
    if (recording_ && !endStep(umInPlace, range(start, start + length), start, length)) return false;
    modified();
    return true;
}

bool TWaveEditor::CopyToNew(const ClipFactory& makeClip, const NewDocument& newDocument) {
    if (wave_.FPlaying || wave_.FRegion.SelLength == 0) return true;
    // A clip of its own: the clipboard's slots and the current clip stay as they are.
    std::unique_ptr<EditClip> clip = makeClip ? makeClip() : nullptr;
    if (!clip || !copySelection(*clip)) return false;
    TWaveObject* target = newDocument ? newDocument() : nullptr;
    if (!target) return false;
    TWaveFormatRecord format{};
    clip->GetFormat(format);
    // The new document takes the clip's format first, so the nested editor's format comparison can
    // pass. That editor shares this undo store and prompts.
    WaveObjectView(target).SetFormat(format);
    TWaveEditor editor(*target, undo_, prompts_, clip.get(), enableUndo_);
    return editor.Paste();
}

// ---- recording

bool TWaveEditor::shouldRecord(int64_t undoSize, int64_t redoSize) {
    // With undo off, the whole stored history of this document is purged and nothing is recorded.
    if (!enableUndo_) {
        undo_.Purge(wave_.FWaveIndex);
        return false;
    }
    // Records only when QueryUndoSize answers false for the two side sizes.
    return !undo_.QueryUndoSize(wave_.FWaveIndex, undoSize, redoSize);
}

bool TWaveEditor::beginStep(int32_t mode, const char* caption, const TWaveRegionRecord& restore,
                            const TWaveRegionRecord& replace, int64_t start, int64_t length) {
    // If the undo side cannot be written, the entry is cancelled and an error shown, all before
    // any data has changed.
    if (writeSide(true, mode, caption, restore, replace, start, length)) return true;
    cancelStep();
    error("临时文件操作出错");
    return false;
}

void TWaveEditor::cancelStep() {
    // An entry is cancelled only when one was begun. Clearing the flag makes later calls in the
    // same command skip recording.
    if (recording_) undo_.CancelEntry(wave_.FWaveIndex);
    recording_ = false;
}

bool TWaveEditor::endStep(int32_t mode, const TWaveRegionRecord& replace, int64_t start, int64_t length,
                          bool repeated) {
    recording_ = false;
    // The redo side stores the region as it is after the change, to be restored when the step is
    // redone.
    if (writeSide(false, mode, nullptr, wave_.FRegion, replace, start, length, repeated)) return true;
    error("临时文件操作出错");
    rollBack();
    return false;
}

bool TWaveEditor::writeSide(bool undoSide, int32_t mode, const char* caption, const TWaveRegionRecord& restore,
                            const TWaveRegionRecord& replace, int64_t start, int64_t length, bool repeated) {
    unsigned char header[kHeader];
    TWaveViewRecord view = wave_.FView;
    // A pointer has no meaning once stored, so the header's view carries none.
    view.ViewData = nullptr;
    std::memcpy(header, &restore, sizeof restore);
    std::memcpy(header + kViewAt, &view, sizeof view);
    std::memcpy(header + kReplaceAt, &replace, sizeof replace);
    const int32_t index = wave_.FWaveIndex;
    // The entry's total is the header plus length bytes. The header goes in as the first kHeader
    // bytes, and appendWave adds the rest.
    const bool begun = undoSide ? undo_.BeginUndoEntry(index, mode, caption, header, kHeader + length, kHeader)
                                : undo_.BeginRedoEntry(index, mode, header, kHeader + length, kHeader);
    return begun && appendWave(start, length, repeated);
}

bool TWaveEditor::AppendUndoWaveData(int64_t start, int64_t length) { return appendWave(start, length, false); }

bool TWaveEditor::appendWave(int64_t start, int64_t length, bool repeated) {
    // Ranges outside the data are refused. Comparing start with FDataLength - length avoids
    // overflowing start + length.
    if (start < 0 || length < 0 || start > wave_.FDataLength - length) return false;
    if (length == 0) return true;
    const int32_t index = wave_.FWaveIndex;
    auto append = [&](const void* data, int64_t n) {
        // With `repeated` set the bytes go through AppendRepeatedData; Paste's redo side asks for
        // this.
        return repeated ? undo_.AppendRepeatedData(index, data, n) : undo_.AppendUndoData(index, data, n);
    };
    if (wave_.FInMemory) {
        // In pieces, so that a long step still lets the window have its turns.
        for (int64_t done = 0; done < length;) {
            const int64_t n = std::min(kMemoryPiece, length - done);
            if (!append(wave_.FData + start + done, n)) return false;
            done += n;
            UiTurns::Give();
        }
        return true;
    }
    File file;
    if (!file.open(wave_.FDataFileName, File::Mode::Read)) return false;
    // The buffer is never larger than the range, so a short range allocates only what it reads.
    std::vector<unsigned char> buffer(size_t(std::min(pieceSize(), length)));
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min<int64_t>(int64_t(buffer.size()), length - done);
        if (!file.readAt(start + done, buffer.data(), n) || !append(buffer.data(), n)) return false;
        done += n;
        UiTurns::Give();
    }
    return true;
}

// The change was made but its step is incomplete: replaying the undo side takes the change back, and the store
// forgets the step. When even that fails the history cannot be trusted any more.
void TWaveEditor::rollBack() {
    recording_ = false;
    if (!replay(true)) undo_.Purge(wave_.FWaveIndex);
}

// ---- replay

bool TWaveEditor::Undo() {
    if (wave_.FPlaying || !undo_.CanUndo(wave_.FWaveIndex)) return false;
    return replay(true);
}

bool TWaveEditor::Redo() {
    if (wave_.FPlaying || !undo_.CanRedo(wave_.FWaveIndex)) return false;
    return replay(false);
}

bool TWaveEditor::replay(bool undoSide) {
    int32_t mode = 0;
    std::string caption;
    const unsigned char* data = nullptr;
    int64_t total = 0, chunk = 0;
    const int32_t index = wave_.FWaveIndex;
    const bool started = undoSide ? undo_.StartUndo(index, mode, caption, data, total, chunk)
                                  : undo_.StartRedo(index, mode, caption, data, total, chunk);
    if (!started) return false;
    // This tells ReadUndoRedoChunk which side to keep reading while ApplyUndoRedo streams the
    // later chunks.
    FReplayingUndo = undoSide;
    if (ApplyUndoRedo(mode, data, chunk, total)) return true;
    // The store has moved past a step the document did not follow.
    undo_.Purge(index);
    return false;
}

bool TWaveEditor::ReadUndoRedoChunk(const unsigned char*& data, int64_t& size) {
    const int32_t index = wave_.FWaveIndex;
    return FReplayingUndo ? undo_.ReadNextUndoChunk(index, data, size) : undo_.ReadNextRedoChunk(index, data, size);
}

bool TWaveEditor::fitsDocument(const TWaveRegionRecord& region) const {
    const int64_t start = pos(region.SelStart), end = pos(region.SelEnd);
    const uint32_t b = std::max<uint32_t>(wave_.FFormat.BlockAlign, 1);
    // A stored region must be ordered, lie inside the current data, have a consistent length and
    // sit on frame boundaries. With 4-byte frames and 4000 bytes, 400..800 of length 400 fits, but
    // 401..800 does not.
    return start <= end && end <= wave_.FDataLength && pos(region.SelLength) == end - start && start % b == 0 &&
           end % b == 0;
}

bool TWaveEditor::ApplyUndoRedo(int32_t mode, const unsigned char* firstChunk, int64_t chunkSize, int64_t totalSize) {
    // The header size depends on the kind of step. A format step is only the format record,
    // format-and-data has its own header, and range steps use kHeader.
    const int64_t header = mode == umFormat          ? kUndoFormatSize
                           : mode == umFormatAndData ? kUndoFormatAndDataHeaderSize
                                                     : kHeader;
    // Modes from umFormat to umRangeReplace are accepted as one contiguous range. Any other mode,
    // or a first chunk shorter than its header or longer than the total, is refused before
    // anything changes.
    const bool known = mode >= umFormat && mode <= umRangeReplace;
    if (!known || !firstChunk || totalSize < header || chunkSize < header || chunkSize > totalSize) {
        error("临时文件操作出错");
        return false;
    }
    // Set before applying, so a redraw is asked for even when the apply below fails part way.
    change_.RedrawWave = true;
    change_.Repaint |= rpAll;
    if (mode == umFormat) return applyFormat(firstChunk);
    const RangeHeader h = readHeader(firstChunk);
    const unsigned char* data = firstChunk + header;
    const bool ok = mode == umFormatAndData
                        ? applyFormatAndData(firstChunk + kFormatAt, data, totalSize - header, chunkSize - header)
                        : applyRange(mode, h.Replace, data, totalSize - header, chunkSize - header);
    if (!ok) return false;
    // Once the data is back, the region and view stored in the header are restored and then
    // normalised to the data.
    wave_.FRegion = h.Region;
    wave_.FView = h.View;
    normalise();
    return true;
}

bool TWaveEditor::applyFormat(const unsigned char* record) {
    TWaveFormatRecord format{};
    std::memcpy(&format, record, sizeof format);
    if (!WaveObjectView(&wave_).SetFormat(format)) {
        error("临时文件操作出错");
        return false;
    }
    // The vertical range becomes the full scale of the new sample width, 2^(bits-1)-1: 127 for
    // 8-bit and 32767 for 16-bit.
    wave_.FView.VerticalRange = std::ldexp(1.0, int(format.BitsPerSample) - 1) - 1;
    return true;
}

bool TWaveEditor::applyFormatAndData(const unsigned char* record, const unsigned char* data, int64_t size,
                                     int64_t firstChunk) {
    TWaveFormatRecord format{};
    std::memcpy(&format, record, sizeof format);
    // The stored record is checked through fields worked out again from rate, channels and bits,
    // so a stored block align or byte rate plays no part. The size must also be whole frames of
    // the new format.
    const TWaveFormatRecord derived = MakeWaveFormat(format.SamplesPerSec, format.Channels, format.BitsPerSample);
    if (!IsValidWaveFormat(derived) || size > kMaxDocumentBytes || size % derived.BlockAlign != 0) {
        error("临时文件操作出错");
        return false;
    }
    const TWaveFormatRecord earlier = wave_.FFormat;
    WaveObjectView(&wave_).SetFormat(format);
    // The whole data after the format is set, so that a new frame size cannot shorten the selection.
    wave_.FRegion = range(0, wave_.FDataLength);
    if (ReplaceRegionData(data, size, firstChunk)) return true;
    wave_.FFormat = earlier; // the data does not go with the new format
    return false;
}

bool TWaveEditor::applyRange(int32_t mode, const TWaveRegionRecord& replace, const unsigned char* data, int64_t size,
                             int64_t firstChunk) {
    const int64_t start = pos(replace.SelStart), length = pos(replace.SelLength);
    // An in-place step needs its bytes to fit from start, unless the region is empty. A replacing
    // step must keep the document within kMaxDocumentBytes and be whole frames.
    const bool fits =
        fitsDocument(replace) && (mode == umInPlace ? length == 0 || start + size <= wave_.FDataLength
                                                    : size <= kMaxDocumentBytes - (wave_.FDataLength - length) &&
                                                          size % std::max<uint32_t>(wave_.FFormat.BlockAlign, 1) == 0);
    if (!fits) {
        error("临时文件操作出错");
        return false;
    }
    wave_.FRegion = replace;
    return mode == umInPlace ? OverwriteRegionData(data, size, firstChunk) : ReplaceRegionData(data, size, firstChunk);
}

bool TWaveEditor::ReplaceRegionData(const unsigned char* data, int64_t newSize, int64_t firstChunk) {
    const int64_t start = pos(wave_.FRegion.SelStart), length = pos(wave_.FRegion.SelLength);
    // Resizes the region's room to newSize, then streams the bytes in. The window and view are
    // brought up to date even when writing fails, and the write result is returned last.
    if (!resizeRange(start, length, newSize)) return false;
    const bool written = writeStream(start, newSize, data, firstChunk);
    refreshWindow();
    // toEndWhenUnsized makes an empty view stretch to the end of the data.
    viewAfterChange(start, start + length, true);
    wave_.FRegion.SelEnd = wave_.FRegion.SelStart + wave_.FRegion.SelLength;
    normalise();
    return written;
}

bool TWaveEditor::OverwriteRegionData(const unsigned char* data, int64_t size, int64_t firstChunk) {
    // An empty region writes nothing and counts as success.
    if (wave_.FRegion.SelLength == 0) return true;
    const int64_t start = pos(wave_.FRegion.SelStart);
    const bool written = writeStream(start, size, data, firstChunk);
    refreshWindow();
    viewAfterChange(start, start + pos(wave_.FRegion.SelLength), true);
    normalise();
    return written;
}

bool TWaveEditor::DeleteRegionData() {
    return resizeRange(pos(wave_.FRegion.SelStart), pos(wave_.FRegion.SelLength), 0);
}

bool TWaveEditor::writeStream(int64_t at, int64_t size, const unsigned char* data, int64_t firstChunk) {
    File file;
    // The file is opened only for a file document with bytes to write. A memory document copies
    // straight into FData.
    if (!wave_.FInMemory && size > 0 && !file.open(wave_.FDataFileName, File::Mode::ReadWrite)) {
        error("打开目标文件错误");
        return false;
    }
    int64_t n = std::min(firstChunk, size);
    for (int64_t done = 0; done < size;) {
        // The first pass uses the bytes already given. After that, each empty n fetches the next
        // chunk, cut to what is still needed. For example, 10000 bytes with a 4096-byte first
        // chunk read further chunks for the remaining 5904.
        if (n <= 0 && !ReadUndoRedoChunk(data, n)) return false;
        n = std::min(n, size - done);
        if (wave_.FInMemory) {
            std::memcpy(wave_.FData + at + done, data, size_t(n));
        } else if (!file.writeAt(at + done, data, n)) {
            error("写入目标文件出错");
            return false;
        }
        done += n;
        n = 0;
        UiTurns::Give();
    }
    return true;
}

// ---- moving data

void TWaveEditor::viewAfterChange(int64_t start, int64_t end, bool toEndWhenUnsized) {
    TWaveViewRecord& view = wave_.FView;
    int64_t viewStart = pos(view.ViewStart);
    // A view that started inside the changed range start..end moves to start. It keeps its length,
    // unless that length is zero and toEndWhenUnsized asks for the rest of the data. Both ends are
    // clamped to the new length: after 400..800 is removed from 4000 bytes, view 500..900 becomes
    // 400..800.
    if (viewStart >= start && viewStart < end) viewStart = start;
    const int64_t length = pos(view.ViewLength);
    int64_t viewEnd = toEndWhenUnsized && length == 0 ? wave_.FDataLength : viewStart + length;
    viewEnd = std::min(viewEnd, wave_.FDataLength);
    view.ViewStart = static_cast<uint32_t>(std::min(viewStart, wave_.FDataLength));
    view.ViewEnd = static_cast<uint32_t>(viewEnd);
    view.ViewLength = static_cast<uint32_t>(std::max<int64_t>(viewEnd - viewStart, 0));
}

// A data file that cannot be opened any more was reported by the step that needed it, in the editing commands' words:
// the window then stays as it was rather than add the window loader's message.
void TWaveEditor::refreshWindow() {
    File file;
    if (!wave_.FInMemory && file.open(wave_.FDataFileName, File::Mode::Read)) wave_.LoadWindow(0);
}

// Refuses before any byte moves what the document would not take at the end (takeData): a size beyond the limit or
// not whole frames.
bool TWaveEditor::resizeRange(int64_t at, int64_t oldLength, int64_t newLength) {
    // Each test is written to avoid overflow. at plus oldLength must lie within the data, and the
    // new total within kMaxDocumentBytes: replacing 400 bytes at 1000 with 1000 bytes in 4000
    // gives 4600.
    if (at < 0 || oldLength < 0 || newLength < 0 || at > wave_.FDataLength - oldLength ||
        wave_.FDataLength - oldLength > kMaxDocumentBytes - newLength)
        return false;
    if (oldLength == newLength) return true;
    // The new total must be whole frames, as takeData requires.
    if ((wave_.FDataLength - oldLength + newLength) % std::max<uint32_t>(wave_.FFormat.BlockAlign, 1) != 0)
        return false;
    return wave_.FInMemory ? resizeMemory(at, oldLength, newLength) : resizeFile(at, oldLength, newLength);
}

namespace {

// memmove piece by piece, from the end that cannot overwrite what is still to be moved.
void moveInPieces(uint8_t* to, const uint8_t* from, int64_t length) {
    const bool backwards = to > from;
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min(kMemoryPiece, length - done);
        // Going backwards, pieces are taken from the end. When data moves up by a few bytes, the
        // last MiB is copied first, so no source byte is overwritten before it has moved.
        const int64_t at = backwards ? length - done - n : done;
        std::memmove(to + at, from + at, size_t(n));
        done += n;
        UiTurns::Give();
    }
}

} // namespace

// The block always has exactly the data's length: plug-ins that save take BufferSize as the number of bytes.
bool TWaveEditor::resizeMemory(int64_t at, int64_t oldLength, int64_t newLength) {
    const int64_t tail = wave_.FDataLength - at - oldLength;
    const int64_t size = wave_.FDataLength - oldLength + newLength;
    uint8_t* block = wave_.FData;
    // The block grows before the tail moves up, and shrinks only after the tail has moved down. If
    // shrinking fails, the larger block is kept.
    if (newLength > oldLength) {
        block = static_cast<uint8_t*>(std::realloc(block, size_t(size)));
        if (!block) {
            error("内存不足");
            return false;
        }
    }
    if (tail > 0) moveInPieces(block + at + newLength, block + at + oldLength, tail);
    // An empty document keeps no block at all.
    if (size == 0) {
        std::free(block);
        block = nullptr;
    } else if (newLength < oldLength) {
        if (auto* shrunk = static_cast<uint8_t*>(std::realloc(block, size_t(size)))) block = shrunk;
    }
    // resizeRange has checked what takeData checks, so the block the document had is never left behind.
    return wave_.takeData(wave_.FFormat, {true, size, block, size, {}});
}

bool TWaveEditor::resizeFile(int64_t at, int64_t oldLength, int64_t newLength) {
    const int64_t length = wave_.FDataLength;
    const int64_t tail = length - at - oldLength;
    const int64_t size = length - oldLength + newLength;
    File file;
    if (!openDataFile(file)) return false;
    if (newLength > oldLength) {
        // The file grows first, so a full disk shows before any byte has moved.
        if (!UiTurns::Blocking([&] { return ExpandFile(wave_.FDataFileName, size); })) {
            error("临时文件操作出错");
            return false;
        }
        if (!wave_.MoveFileData(file, at + oldLength, at + newLength, tail)) {
            error("临时文件操作出错");
            // If the move fails, the file is set back to its old length after having been grown.
            UiTurns::Blocking([&] { return ExpandFile(wave_.FDataFileName, length); });
            return false;
        }
    } else {
        if (!wave_.MoveFileData(file, at + oldLength, at + newLength, tail)) {
            error("临时文件操作出错");
            return false;
        }
        // A file that cannot be cut back only keeps unused bytes behind the data.
        UiTurns::Blocking([&] { return ExpandFile(wave_.FDataFileName, size); });
    }
    file.close();
    // The document keeps its window buffer and file name, and only its length changes; the window
    // is then reloaded from the moved file.
    const bool taken =
        wave_.takeData(wave_.FFormat, {false, size, wave_.FData, wave_.FBufferSize, wave_.FDataFileName});
    refreshWindow();
    return taken;
}

} // namespace velmor
