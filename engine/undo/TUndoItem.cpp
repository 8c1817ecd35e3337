#include "TUndoItem.h"

#include "ShortStr.h"
#include "TempFileNameGen.h"
#include "VelmorPlugInCommon.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

namespace velmor {

namespace {

// No stream may end past this, so that offset + length never overflows.
constexpr int64_t kMaxStreamEnd = std::numeric_limits<int64_t>::max() / 2;
constexpr int32_t kMaxSteps = std::numeric_limits<int32_t>::max() - 1;

namespace at {
constexpr int UndoMode = 60, UndoOffset = 64, UndoLength = 72;
constexpr int RedoMode = 80, RedoOffset = 88, RedoLength = 96;
constexpr int UndoWritten = 104, RedoWritten = 112, UndoChecksum = 120, RedoChecksum = 128;
constexpr int RecordChecksum = undoindex::kRecordSize - 8;
} // namespace at

template <typename T> void put(unsigned char* out, int offset, T value) {
    std::memcpy(out + offset, &value, sizeof value); // x86-64 only: little-endian
}

template <typename T> T get(const unsigned char* in, int offset) {
    T value;
    std::memcpy(&value, in + offset, sizeof value);
    return value;
}

// Deleted now or before: either way the file is gone.
bool removeFile(const std::string& name) {
    std::error_code ec;
    return platform::RemoveFile(name) || !std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

bool validSide(const UndoSide& s) {
    return s.Offset >= 0 && IsValidUndoStream(s.Mode, s.Length) && s.Offset <= kMaxStreamEnd - s.Length &&
           s.Written >= 0 && s.Written <= s.Length;
}

bool validArguments(int32_t mode, const void* data, int64_t totalSize, int64_t size) {
    return IsValidUndoStream(mode, totalSize) && size >= 0 && size <= totalSize && (size == 0 || data != nullptr);
}

// Where the next step's streams begin: right after the last stream of the step before it.
int64_t endOf(const UndoStepRecord& r) { return r.Redo.Mode != 0 ? r.Redo.end() : r.Undo.end(); }

} // namespace

bool IsValidUndoStream(int32_t mode, int64_t size) {
    if (size < 0 || size > kMaxStreamEnd) return false;
    switch (mode) {
    case umFormat:
        return size == kUndoFormatSize;
    case umFormatAndData:
        return size >= kUndoFormatAndDataHeaderSize;
    case umInPlace:
    case umRangeUndo:
    case umRangeRedo:
    case umRangeReplace:
        return size >= kUndoRangeHeaderSize;
    default:
        return false;
    }
}

namespace undoindex {

void Encode(int64_t step, const UndoStepRecord& r, unsigned char* out) {
    std::memset(out, 0, kRecordSize);
    const size_t n = shortstr::cutLength(r.Caption, kCaptionWidth, kCaptionBytes);
    std::memcpy(out, r.Caption.data(), n);
    std::memset(out + n, ' ', kCaptionBytes - n);
    put(out, at::UndoMode, r.Undo.Mode);
    put(out, at::UndoOffset, r.Undo.Offset);
    put(out, at::UndoLength, r.Undo.Length);
    put(out, at::UndoWritten, r.Undo.Written);
    put(out, at::UndoChecksum, r.Undo.Checksum);
    put(out, at::RedoMode, r.Redo.Mode);
    put(out, at::RedoOffset, r.Redo.Offset);
    put(out, at::RedoLength, r.Redo.Length);
    put(out, at::RedoWritten, r.Redo.Written);
    put(out, at::RedoChecksum, r.Redo.Checksum);
    put(out, at::RecordChecksum, StreamChecksum::of(out, at::RecordChecksum, static_cast<uint64_t>(step)));
}

bool Decode(int64_t step, const unsigned char* in, UndoStepRecord& r) {
    if (get<uint64_t>(in, at::RecordChecksum) !=
        StreamChecksum::of(in, at::RecordChecksum, static_cast<uint64_t>(step)))
        return false;
    UndoStepRecord d;
    const std::string_view stored(reinterpret_cast<const char*>(in), kCaptionBytes);
    d.Caption = trimmed(stored.substr(0, shortstr::cutLength(stored, kCaptionWidth, kCaptionBytes)));
    d.Undo = {get<int32_t>(in, at::UndoMode), get<int64_t>(in, at::UndoOffset), get<int64_t>(in, at::UndoLength),
              get<int64_t>(in, at::UndoWritten), get<uint64_t>(in, at::UndoChecksum)};
    d.Redo = {get<int32_t>(in, at::RedoMode), get<int64_t>(in, at::RedoOffset), get<int64_t>(in, at::RedoLength),
              get<int64_t>(in, at::RedoWritten), get<uint64_t>(in, at::RedoChecksum)};
    if (!validSide(d.Undo)) return false;
    if (d.Redo.Mode == 0) {
        if (d.Redo.Offset != 0 || d.Redo.Length != 0 || d.Redo.Written != 0 || d.Redo.Checksum != 0) return false;
    } else if (!validSide(d.Redo) || d.Redo.Offset != d.Undo.end()) {
        return false;
    }
    r = std::move(d);
    return true;
}

} // namespace undoindex

TUndoItem::TUndoItem(int32_t waveIndex) : FWaveIndex(waveIndex) {}

TUndoItem::~TUndoItem() { CloseFiles(); }

bool TUndoItem::OpenFiles(const std::string& tempDir) {
    CloseFiles();
    std::error_code ec;
    const std::string folder = !tempDir.empty() && std::filesystem::is_directory(tempDir, ec) ? tempDir : std::string();
    if (!MakeTempFileName(folder, "UDC", "TMP", 5, FIndexFileName)) return fail(UndoError::FileError);
    if (!MakeTempFileName(folder, "UDD", "TMP", 5, FDataFileName) ||
        !indexFile_.open(FIndexFileName, platform::PlFile::Mode::ReadWrite) ||
        !dataFile_.open(FDataFileName, platform::PlFile::Mode::ReadWrite)) {
        indexFile_.close();
        platform::RemoveFile(FIndexFileName);
        platform::RemoveFile(FDataFileName);
        FIndexFileName.clear();
        FDataFileName.clear();
        return fail(UndoError::FileError);
    }
    FTempDir = folder.empty() ? DefaultTempFolder() : folder;
    FPosition = FCount = 0;
    FRemaining = 0;
    FFilesOpen = true;
    return ok();
}

bool TUndoItem::CloseFiles() {
    stopReading();
    stopWriting();
    FPosition = FCount = 0;
    FRemaining = 0;
    if (!FFilesOpen) return ok();
    indexFile_.close();
    dataFile_.close();
    const bool indexGone = removeFile(FIndexFileName);
    const bool dataGone = removeFile(FDataFileName);
    FIndexFileName.clear();
    FDataFileName.clear();
    FFilesOpen = false;
    return indexGone && dataGone ? ok() : fail(UndoError::FileError);
}

bool TUndoItem::Purge() {
    stopReading();
    stopWriting();
    FPosition = FCount = 0;
    FRemaining = 0;
    if (!FFilesOpen) return ok();
    const bool indexEmptied = indexFile_.resize(0);
    const bool dataEmptied = dataFile_.resize(0);
    return indexEmptied && dataEmptied ? ok() : fail(UndoError::FileError);
}

bool TUndoItem::BeginUndoEntry(int32_t mode, std::string_view caption, const void* data, int64_t totalSize,
                               int64_t size) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (!validArguments(mode, data, totalSize, size) || FPosition >= kMaxSteps) return fail(UndoError::BadArguments);
    // The write position comes from the index, never from where a read or an earlier write stopped.
    int64_t start = 0;
    if (FPosition > 0) {
        UndoStepRecord previous;
        if (!loadRecord(FPosition - 1, previous)) return false;
        start = endOf(previous);
    }
    // The step before ends inside the data file; a record that says otherwise would make the file grow to there.
    const int64_t dataSize = dataFile_.size();
    if (dataSize < 0) return fail(UndoError::FileError);
    if (start > dataSize) return fail(UndoError::DataDamaged);
    stopReading();
    stopWriting();
    FCount = FPosition; // the redo steps go: their data is overwritten from here on
    if (!dataFile_.resize(start)) return fail(UndoError::FileError);

    UndoStepRecord record;
    record.Caption = std::string(caption);
    record.Undo = {mode, start, totalSize, 0, 0};
    if (!writeBytes(FPosition, std::move(record), Side::Undo, StreamChecksum(), data, size)) return false;
    FCount = ++FPosition;
    return true;
}

bool TUndoItem::BeginRedoEntry(int32_t mode, const void* data, int64_t totalSize, int64_t size) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (writing_ != Side::Undo) return fail(UndoError::NoOpenSide);
    if (!validArguments(mode, data, totalSize, size) || open_.Undo.end() > kMaxStreamEnd - totalSize)
        return fail(UndoError::BadArguments);
    UndoStepRecord record = open_;
    record.Redo = {mode, open_.Undo.end(), totalSize, 0, 0};
    return writeBytes(FPosition - 1, std::move(record), Side::Redo, StreamChecksum(), data, size);
}

bool TUndoItem::appendData(const void* data, int64_t length) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (writing_ == Side::None) return fail(UndoError::NoOpenSide);
    const UndoSide& side = writing_ == Side::Undo ? open_.Undo : open_.Redo;
    if (length < 0 || (length > 0 && !data) || length > side.Length - side.Written)
        return fail(UndoError::BadArguments);
    return writeBytes(FPosition - 1, open_, writing_, openChecksum_, data, length);
}

// Appends the bytes to one side of `record`, then writes the record; only once both are on disk does it become the
// step being written, so that a failed write leaves the store as it was.
bool TUndoItem::writeBytes(int32_t step, UndoStepRecord record, Side which, StreamChecksum checksum, const void* data,
                           int64_t length) {
    UndoSide& side = which == Side::Undo ? record.Undo : record.Redo;
    if (length > 0 && !dataFile_.writeAt(side.end(), data, length)) return fail(UndoError::FileError);
    checksum.update(data, static_cast<size_t>(length));
    side.Written += length;
    side.Checksum = checksum.digest();
    if (!storeRecord(step, record)) return fail(UndoError::FileError);
    open_ = std::move(record);
    openChecksum_ = checksum;
    writing_ = which;
    return ok();
}

bool TUndoItem::CancelEntry() {
    if (writing_ == Side::None) return fail(UndoError::NoOpenSide);
    stopWriting();
    FCount = --FPosition;
    dataFile_.resize(open_.Undo.Offset); // only frees space: the next step's position comes from the index
    return ok();
}

bool TUndoItem::GetUndoCaption(int32_t& mode, std::string& caption) {
    if (FPosition == 0) return fail(UndoError::NoStep);
    return captionOf(FPosition - 1, false, mode, caption);
}

bool TUndoItem::GetRedoCaption(int32_t& mode, std::string& caption) {
    if (FPosition >= FCount) return fail(UndoError::NoStep);
    return captionOf(FPosition, true, mode, caption);
}

bool TUndoItem::captionOf(int32_t step, bool redo, int32_t& mode, std::string& caption) {
    UndoStepRecord record;
    if (!loadRecord(step, record)) return false;
    const UndoSide& side = redo ? record.Redo : record.Undo;
    if (!side.complete()) return fail(UndoError::IncompleteSide);
    mode = side.Mode;
    caption = std::move(record.Caption);
    return ok();
}

bool TUndoItem::ReadFirstUndoChunk(std::span<unsigned char> buffer, int64_t& totalSize, int64_t& chunkSize) {
    return readFirstChunk(Side::Undo, buffer, totalSize, chunkSize);
}

bool TUndoItem::ReadFirstRedoChunk(std::span<unsigned char> buffer, int64_t& totalSize, int64_t& chunkSize) {
    return readFirstChunk(Side::Redo, buffer, totalSize, chunkSize);
}

bool TUndoItem::ReadNextUndoChunk(std::span<unsigned char> buffer, int64_t& chunkSize) {
    return readNextChunk(Side::Undo, buffer, chunkSize);
}

bool TUndoItem::ReadNextRedoChunk(std::span<unsigned char> buffer, int64_t& chunkSize) {
    return readNextChunk(Side::Redo, buffer, chunkSize);
}

bool TUndoItem::readFirstChunk(Side which, std::span<unsigned char> buffer, int64_t& totalSize, int64_t& chunkSize) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (buffer.empty()) return fail(UndoError::BadArguments);
    const bool undo = which == Side::Undo;
    if (undo ? FPosition == 0 : FPosition >= FCount) return fail(UndoError::NoStep);
    const int32_t step = undo ? FPosition - 1 : FPosition;
    UndoStepRecord record;
    if (!loadRecord(step, record)) return false;
    const UndoSide& side = undo ? record.Undo : record.Redo;
    if (!checkStream(side, buffer)) return false;
    const int64_t n = std::min<int64_t>(side.Length, static_cast<int64_t>(buffer.size()));
    if (!dataFile_.readAt(side.Offset, buffer.data(), n)) return fail(UndoError::DataDamaged);

    stopWriting();
    if (undo) {
        FPosition = step;
        if (!record.Redo.complete()) FCount = FPosition; // nothing to redo this step with
    } else {
        FPosition = step + 1;
    }
    reading_ = which;
    readOffset_ = side.Offset + n;
    FRemaining = side.Length - n;
    if (FRemaining == 0) stopReading();
    totalSize = side.Length;
    chunkSize = n;
    return ok();
}

bool TUndoItem::readNextChunk(Side which, std::span<unsigned char> buffer, int64_t& chunkSize) {
    if (reading_ != which) return fail(UndoError::NotReplaying);
    if (buffer.empty()) return fail(UndoError::BadArguments);
    const int64_t n = std::min<int64_t>(FRemaining, static_cast<int64_t>(buffer.size()));
    if (!dataFile_.readAt(readOffset_, buffer.data(), n)) {
        stopReading();
        return fail(UndoError::DataDamaged);
    }
    readOffset_ += n;
    FRemaining -= n;
    if (FRemaining == 0) stopReading();
    chunkSize = n;
    return ok();
}

bool TUndoItem::ReadStep(int32_t step, UndoStepRecord& record) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (step < 0 || step >= FCount) return fail(UndoError::NoStep);
    return loadRecord(step, record) && ok();
}

bool TUndoItem::loadRecord(int32_t step, UndoStepRecord& record) {
    unsigned char raw[undoindex::kRecordSize];
    if (!indexFile_.readAt(int64_t(step) * undoindex::kRecordSize, raw, sizeof raw) ||
        !undoindex::Decode(step, raw, record))
        return fail(UndoError::IndexDamaged);
    return true;
}

bool TUndoItem::storeRecord(int32_t step, const UndoStepRecord& record) {
    unsigned char raw[undoindex::kRecordSize];
    undoindex::Encode(step, record, raw);
    return indexFile_.writeAt(int64_t(step) * undoindex::kRecordSize, raw, sizeof raw);
}

// The whole stream is read once and summed before any of it is handed out, so that a consumer never applies
// half of a stream that turns out to be damaged.
bool TUndoItem::checkStream(const UndoSide& side, std::span<unsigned char> buffer) {
    if (!side.complete()) return fail(UndoError::IncompleteSide);
    const int64_t fileSize = dataFile_.size();
    if (fileSize < 0 || side.Offset + side.Length > fileSize) return fail(UndoError::DataDamaged);
    StreamChecksum checksum;
    for (int64_t done = 0; done < side.Length;) {
        const int64_t n = std::min<int64_t>(side.Length - done, static_cast<int64_t>(buffer.size()));
        if (!dataFile_.readAt(side.Offset + done, buffer.data(), n)) return fail(UndoError::DataDamaged);
        checksum.update(buffer.data(), static_cast<size_t>(n));
        done += n;
    }
    return checksum.digest() == side.Checksum || fail(UndoError::DataDamaged);
}

} // namespace velmor
