/*
 * Holds one clip of wave data, in memory or in a temporary file chosen by its size against
 * ThresholdKB, and copies it in, pastes it out, mixes it into other data and plays it as a
 * preview. Each copy starts with Clear, stores FFormat, then goes through TakeClip, which runs the
 * memory or the file path and only then sets HasData and draws the thumbnail. Pastes and mixes
 * refuse an empty clip or a different format and stop any preview first. Long transfers run in
 * pieces with a turn of the event loop after each, and a clip file that cannot be read is dropped
 * with MarkEmpty.
 */
#include "TInternalClipboard.h"

#include "EngineCaptions.h"
#include "File.h"
#include "MixSample.h"
#include "Prompts.h"
#include "TempFileNameGen.h"
#include "UiTurns.h"
#include "WaveFormatRules.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace velmor {

using platform::File;

namespace {

// Used when the format gives no bytes per second.
constexpr int64_t kFallbackPiece = 65536;
// Bytes copied into a clip in memory between two turns of the event loop.
constexpr int64_t kMemoryPiece = int64_t(1) << 20;

// step(done, n) over size bytes in pieces of at most piece bytes, with a turn for the window after each; false as
// soon as a step fails (the step says why).
template <typename Step> bool inPieces(int64_t size, int64_t piece, Step step) {
    // A size of 0 runs no step and returns true; 2.5 MiB in 1 MiB pieces gives steps of 1 MiB, 1
    // MiB and 0.5 MiB.
    for (int64_t done = 0; done < size;) {
        const int64_t n = std::min(piece, size - done);
        if (!step(done, n)) return false;
        done += n;
        UiTurns::Give();
    }
    return true;
}

} // namespace

// The thumbnail is made once per clip; the player maker is kept because each preview makes a new
// player.
TInternalClipboard::TInternalClipboard(Prompts& prompts, const ClipOutlets& outlets)
    : prompts_(prompts), makePlayer_(outlets.makePlayer),
      thumbnail_(outlets.makeThumbnail ? outlets.makeThumbnail() : nullptr) {}

TInternalClipboard::~TInternalClipboard() { Clear(); }

void TInternalClipboard::error(const char* text, const char* caption) {
    prompts_.message(QString::fromUtf8(caption), QString::fromUtf8(text), PromptIcon::Error);
}

void TInternalClipboard::Clear() {
    // The preview reads from Data or the clip file, so it stops before either goes.
    if (Previewing) StopPreview();
    if (!InMemory && !FileName.empty()) platform::RemoveFile(FileName);
    Data.clear();
    // clear alone keeps the capacity; this gives the memory of a large clip back.
    Data.shrink_to_fit();
    DataSize = 0;
    FileName.clear();
    FileSize = 0;
    // An empty clip counts as in memory, so a later Clear removes no file.
    InMemory = true;
    HasData = false;
    ClearThumbnail();
}

// Unlike Clear, Data and InMemory stay as they are; it drops the clip file after a file failure.
void TInternalClipboard::MarkEmpty() {
    if (!FileName.empty()) platform::RemoveFile(FileName);
    FileName.clear();
    FileSize = 0;
    HasData = false;
    ClearThumbnail();
}

bool TInternalClipboard::OpenClipFile(File& file) {
    if (file.open(FileName, File::Mode::Read)) return true;
    error("打开剪贴板临时文件出错");
    MarkEmpty();
    return false;
}

int64_t TInternalClipboard::PieceSize() const {
    // A BlockAlign of 0 is taken as 1, so the divisions below never divide by zero.
    const uint32_t align = std::max<uint32_t>(FFormat.BlockAlign, 1);
    // Two seconds rounded down to whole blocks: 176400 bytes per second with 4-byte blocks gives
    // 352800.
    const int64_t piece = 2 * int64_t(FFormat.AvgBytesPerSec) / align * align;
    // With 6-byte blocks the fallback is 65536 / 6 * 6 = 65532.
    return piece > 0 ? piece : kFallbackPiece / align * align;
}

// A transfer buffer of two seconds of audio, or less for a shorter transfer.
std::vector<char> TInternalClipboard::PieceBuffer(int64_t size) const {
    // A size of 0 still gets a 1-byte buffer; 1000 bytes of 16-bit stereo at 44100 Hz get 1000.
    return std::vector<char>(size_t(std::min(PieceSize(), std::max<int64_t>(size, 1))));
}

bool TInternalClipboard::MakeClipFile() {
    std::string name;
    if (!MakeTempFileName(TempDir, "QZ_", "TMP", 5, name)) {
        error("无法创建剪贴板临时文件");
        return false;
    }
    // FileName and InMemory change only once a name was made.
    FileName = name;
    InMemory = false;
    return true;
}

bool TInternalClipboard::CopyFromMemory(const TWaveFormatRecord& format, const void* data, int64_t offset,
                                        int64_t size) {
    Clear();
    // The format is stored even when the arguments below are refused, and a refusal shows no
    // message.
    FFormat = format;
    if (!data || offset < 0 || size < 0) return false;
    const char* from = static_cast<const char*>(data) + offset;
    const auto toMemory = [&] {
        try {
            // In pieces: touching the fresh memory of a long clip takes a while, and the window gets its turns.
            Data.clear();
            // Reserving first keeps the inserts from moving the data; a bad_alloc from the reserve
            // or an insert ends in the message.
            Data.reserve(size_t(size));
            inPieces(size, kMemoryPiece, [&](int64_t done, int64_t n) {
                Data.insert(Data.end(), from + done, from + done + n);
                return true;
            });
        } catch (const std::bad_alloc&) {
            error("内存不足!", kFatalErrorCaption);
            return false;
        }
        return true;
    };
    const auto toFile = [&] {
        File file;
        // The file path writes the whole clip in one call at position 0.
        if (file.open(FileName, File::Mode::ReadWrite) && file.writeAt(0, from, size)) return true;
        error("无法创建剪贴板临时文件");
        return false;
    };
    return TakeClip(size, toMemory, toFile);
}

bool TInternalClipboard::CopyFromFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                                      int64_t size) {
    Clear();
    FFormat = format;
    File source;
    if (!source.open(fileName, File::Mode::Read)) {
        error("打开源文件出错");
        return false;
    }
    // The source is opened before this check, so a bad source file is reported even for negative
    // arguments.
    if (offset < 0 || size < 0) return false;
    const auto toMemory = [&] {
        try {
            Data.clear();
            Data.reserve(size_t(size));
        } catch (const std::bad_alloc&) {
            error("内存不足!", kFatalErrorCaption);
            return false;
        }
        const bool read = inPieces(size, kMemoryPiece, [&](int64_t done, int64_t n) {
            // Grows Data one piece at a time inside the reserved capacity and reads into the new
            // part.
            Data.resize(size_t(done + n));
            return source.readAt(offset + done, Data.data() + done, n);
        });
        if (read) return true;
        error("读取源文件出错");
        Data.clear();
        return false;
    };
    return TakeClip(size, toMemory, [&] { return FillFromFile(source, offset, size); });
}

bool TInternalClipboard::TakeClip(int64_t size, const std::function<bool()>& toMemory,
                                  const std::function<bool()>& toFile) {
    // With ThresholdKB 1024 a clip under 1048576 bytes stays in memory and one of exactly 1048576
    // bytes goes to a file; ThresholdKB 0 sends every clip to a file.
    if (size < int64_t(ThresholdKB) * 1024) {
        if (!toMemory()) return false;
        DataSize = size;
    } else {
        if (!MakeClipFile()) return false;
        if (!toFile()) {
            // Removes the partly written file; InMemory goes back to true as after Clear.
            MarkEmpty();
            InMemory = true;
            return false;
        }
        FileSize = size;
    }
    HasData = true;
    // A thumbnail that cannot be drawn does not fail the copy.
    if (!DrawThumbnail()) ClearThumbnail();
    return true;
}

bool TInternalClipboard::FillFromFile(const File& source, int64_t offset, int64_t size) {
    File clip;
    if (!clip.open(FileName, File::Mode::ReadWrite)) {
        error("无法创建剪贴板临时文件");
        return false;
    }
    std::vector<char> piece = PieceBuffer(size);
    return inPieces(size, int64_t(piece.size()), [&](int64_t done, int64_t n) {
        if (!source.readAt(offset + done, piece.data(), n)) {
            error("读取源文件出错");
            return false;
        }
        if (!clip.writeAt(done, piece.data(), n)) {
            error("无法创建剪贴板临时文件");
            return false;
        }
        return true;
    });
}

bool TInternalClipboard::ReadClip(int64_t position, void* buffer, int64_t length) const {
    if (InMemory) {
        // Only the memory path checks bounds; the file path leaves that to readAt.
        if (position < 0 || length < 0 || position + length > DataSize) return false;
        if (length > 0) std::memcpy(buffer, Data.data() + position, size_t(length));
        return true;
    }
    File file;
    return file.open(FileName, File::Mode::Read) && file.readAt(position, buffer, length);
}

int32_t TInternalClipboard::CheckPaste(const TWaveFormatRecord& format) {
    // An empty clip reports kEmpty before the format is compared.
    if (!HasData) return kEmpty;
    if (format != FFormat) return kFormatDiffers;
    if (Previewing) StopPreview();
    return kDone;
}

int32_t TInternalClipboard::PasteToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset) {
    if (const int32_t rc = CheckPaste(format); rc != kDone) return rc;
    char* target = static_cast<char*>(buffer);
    if (InMemory) {
        if (!target || offset < 0) {
            error("从剪贴板向内存移动数据出错");
            return kFailed;
        }
        // Writes DataSize bytes from target + offset on; the caller's buffer must be that large.
        if (DataSize > 0) std::memcpy(target + offset, Data.data(), size_t(DataSize));
        return kDone;
    }
    File file;
    if (!OpenClipFile(file)) return kFailed;
    // FileSize bytes are read straight into the caller's buffer.
    if (!target || offset < 0 || !file.readAt(0, target + offset, FileSize)) {
        error("读取剪贴板临时文件出错");
        MarkEmpty();
        return kFailed;
    }
    return kDone;
}

int32_t TInternalClipboard::PasteToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset) {
    if (const int32_t rc = CheckPaste(format); rc != kDone) return rc;
    File target;
    // A negative offset is reported with the open-error text.
    if (offset < 0 || !target.open(fileName, File::Mode::ReadWrite)) {
        error("打开目标文件错误");
        return kFailed;
    }
    if (InMemory) {
        if (!target.writeAt(offset, Data.data(), DataSize)) {
            error("写入目标文件出错");
            return kFailed;
        }
        return kDone;
    }
    File clip;
    if (!OpenClipFile(clip)) return kFailed;
    std::vector<char> piece = PieceBuffer(FileSize);
    const bool copied = inPieces(FileSize, int64_t(piece.size()), [&](int64_t done, int64_t n) {
        const bool read = clip.readAt(done, piece.data(), n);
        if (read && target.writeAt(offset + done, piece.data(), n)) return true;
        error("文件之间数据复制出错");
        // Only a failed read of the clip file drops the clip; a failed write to the target leaves
        // it.
        if (!read) MarkEmpty();
        return false;
    });
    return copied ? kDone : kFailed;
}

int32_t TInternalClipboard::MixToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset, int64_t size) {
    if (!HasData) return kEmpty;
    if (format != FFormat) return kFormatDiffers;
    // size may be less than the clip: only its first size bytes are mixed in.
    if (GetDataSize() < size || size < 0 || offset < 0 || !buffer) return kFailed;
    if (Previewing) StopPreview();
    char* target = static_cast<char*>(buffer) + offset;
    if (InMemory) {
        MixSample(Data.data(), target, size, int32_t(FFormat.BitsPerSample), DivideMix);
        return kDone;
    }
    File clip;
    if (!OpenClipFile(clip)) return kFailed;
    std::vector<char> piece = PieceBuffer(size);
    const bool mixed = inPieces(size, int64_t(piece.size()), [&](int64_t done, int64_t n) {
        if (!clip.readAt(done, piece.data(), n)) return false;
        MixSample(piece.data(), target + done, n, int32_t(FFormat.BitsPerSample), DivideMix);
        return true;
    });
    if (mixed) return kDone;
    error("读取剪贴板临时文件出错");
    MarkEmpty();
    return kFailed;
}

int32_t TInternalClipboard::MixToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset,
                                      int64_t size) {
    if (!HasData) return kEmpty;
    if (format != FFormat) return kFormatDiffers;
    if (GetDataSize() < size || size < 0 || offset < 0) return kFailed;
    if (Previewing) StopPreview();
    File target;
    if (!target.open(fileName, File::Mode::ReadWrite)) {
        error("打开目标文件错误");
        return kFailed;
    }
    std::vector<char> mine = PieceBuffer(size), theirs = PieceBuffer(size);
    // ReadClip serves both storage kinds; each piece of the target is read, mixed with the clip
    // and written back in place.
    const bool mixed = inPieces(size, int64_t(mine.size()), [&](int64_t done, int64_t n) {
        if (!ReadClip(done, mine.data(), n)) {
            error("读取剪贴板临时文件出错");
            MarkEmpty();
            return false;
        }
        // A target piece that cannot be read is reported as a write error.
        if (target.readAt(offset + done, theirs.data(), n)) {
            MixSample(mine.data(), theirs.data(), n, int32_t(FFormat.BitsPerSample), DivideMix);
            // theirs holds the mixed result, which is what is written back.
            if (target.writeAt(offset + done, theirs.data(), n)) return true;
        }
        error("写入目标文件出错");
        return false;
    });
    return mixed ? kDone : kFailed;
}

void TInternalClipboard::SetThumbnailSize(int32_t height, int32_t width) {
    if (!thumbnail_) return;
    // Negative sizes are passed on as 0.
    thumbnail_->SetSize(std::max(height, 0), std::max(width, 0));
    if (!HasData || !DrawThumbnail()) ClearThumbnail();
}

void TInternalClipboard::ClearThumbnail() {
    if (thumbnail_) thumbnail_->Clear();
}

bool TInternalClipboard::DrawThumbnail() { return thumbnail_ && HasData && thumbnail_->Draw(*this); }

bool TInternalClipboard::PlayPreview(QObject* parent, std::function<void()> onPreviewChange) {
    if (Previewing) StopPreview(); // a second player would play on unowned
    Previewing = true;
    PreviewPaused = false;
    // The change is reported before a player exists, so the owner sees the preview as started even
    // if the device refuses it.
    OnPreviewChange = std::move(onPreviewChange);
    if (OnPreviewChange) OnPreviewChange();
    FWaveOut = makePlayer_ ? makePlayer_(parent) : nullptr;
    // The preview plays the whole clip from the start.
    Remaining = GetDataSize();
    const bool started = FWaveOut && FWaveOut->Start(
                                         FFormat, DeviceNumber,
                                         [this](char* buffer, int32_t size) { return PreviewNeedData(buffer, size); },
                                         [this] { StopPreview(); });
    if (!started) {
        // StopPreview reports the change a second time, now as stopped.
        StopPreview();
        return false;
    }
    // Nothing went to the device: no buffer will come back to end the preview.
    if (FWaveOut && !FWaveOut->Busy()) StopPreview();
    return true;
}

int32_t TInternalClipboard::PreviewNeedData(char* buffer, int32_t size) {
    // The read position is the size minus what remains: a 150000-byte clip at 65536 a request
    // reads at 0, then 65536, then 18928 bytes at 131072, then returns 0.
    const int64_t n = std::min<int64_t>(size, Remaining);
    if (n <= 0) return 0;
    // A failed read returns 0, which ends playing as the end of the data does.
    if (!ReadClip(GetDataSize() - Remaining, buffer, n)) return 0;
    Remaining -= n;
    return int32_t(n);
}

bool TInternalClipboard::PausePreview() {
    if (!Previewing || !FWaveOut) return PreviewPaused;
    // The state flips only when the player call succeeds; the state in force is returned either
    // way.
    if (PreviewPaused ? FWaveOut->Resume() : FWaveOut->Pause()) PreviewPaused = !PreviewPaused;
    return PreviewPaused;
}

bool TInternalClipboard::StopPreview() {
    bool closed = true;
    ClipPlayer* player = FWaveOut;
    // Cleared before Close and Release, so a call coming back from the player's own stop notice
    // finds no player.
    FWaveOut = nullptr;
    if (player) {
        closed = player->Close();
        player->Release();
    }
    const bool was = Previewing;
    Previewing = false;
    PreviewPaused = false;
    // Reports a change only when a preview was running.
    if (was && OnPreviewChange) OnPreviewChange();
    // The state is reset even when the device would not close; only the result says so.
    return closed;
}

} // namespace velmor
