/*
 * Keeps an undo history on disk. undoindex::Encode and Decode turn a step record into a fixed-size
 * index record with a step-seeded checksum and check every value on the way back. TUndoItem writes
 * a step with BeginUndoEntry, optionally BeginRedoEntry, then appends, and each append goes
 * through writeBytes, which writes the data bytes before the record and only then adopts it as
 * open_. AppendRepeatedData may keep a tail as a reference to bytes of the step before, and
 * stopSharing copies them back once own bytes follow. A replay loads and checks a record,
 * checkStream sums the whole stream, and readNextChunk hands out the rest through readStream.
 */
#include "TUndoItem.h"

#include "ShortStr.h"
#include "TempFileNameGen.h"
#include "UiTurns.h"
#include "VelmorPlugInCommon.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace velmor {

namespace {

// No stream may end past this, so that offset + length never overflows.
constexpr int64_t kMaxStreamEnd = std::numeric_limits<int64_t>::max() / 2;
// BeginUndoEntry refuses a new step once FPosition reaches this, so FCount = ++FPosition stays
// within int32.
constexpr int32_t kMaxSteps = std::numeric_limits<int32_t>::max() - 1;
// The rest of a stream beyond the transfer buffer is checked through pieces of this size.
constexpr int64_t kCheckPiece = 1 << 20;

namespace at {
// Byte offsets inside one index record. Modes are 4 bytes wide, so bytes 84..87 after the redo
// mode stay zero from Encode's memset.
constexpr int UndoMode = 60, UndoOffset = 64, UndoLength = 72;
constexpr int RedoMode = 80, RedoOffset = 88, RedoLength = 96;
constexpr int UndoWritten = 104, RedoWritten = 112, UndoChecksum = 120, RedoChecksum = 128;
constexpr int UndoSharedAt = 136, UndoSharedLength = 144, RedoSharedAt = 152, RedoSharedLength = 160;
// The checksum covers every byte before it, so Encode must write it after all other fields.
constexpr int RecordChecksum = undoindex::kRecordSize - 8;
} // namespace at

// memcpy keeps unaligned offsets such as 60 well-defined.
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
    // symlink_status does not follow links, so a dangling link at the name still counts as
    // present. When the status cannot be read, exists reports false and the file counts as gone.
    return platform::RemoveFile(name) || !std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

// Every byte up to the space, control bytes included, is blank; bytes of multi-byte characters are
// 0x80 and up, so they are never trimmed.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// The end is checked as a subtraction so it cannot overflow; IsValidUndoStream has already kept
// Length within 0..kMaxStreamEnd.
bool validSide(const UndoSide& s) {
    return s.Offset >= 0 && IsValidUndoStream(s.Mode, s.Length) && s.Offset <= kMaxStreamEnd - s.Length &&
           s.Written >= 0 && s.Written <= s.Length;
}

// A shared part lies wholly before `before` (where the step's own streams begin) and is the end of the written bytes.
bool validShare(const UndoSide& s, int64_t before) {
    // With nothing shared, SharedAt must be 0 too, so 0 can mean "none". Example: before 1000 and
    // SharedLength 200 allow SharedAt 1..800.
    if (s.SharedLength == 0) return s.SharedAt == 0;
    return s.SharedLength > 0 && s.SharedLength <= s.Written && s.SharedAt > 0 && s.SharedAt <= before - s.SharedLength;
}

// A null data pointer is accepted only when no bytes come with the call.
bool validArguments(int32_t mode, const void* data, int64_t totalSize, int64_t size) {
    return IsValidUndoStream(mode, totalSize) && size >= 0 && size <= totalSize && (size == 0 || data != nullptr);
}

// Where the next step's streams begin: right after the last stream of the step before it.
int64_t endOf(const UndoStepRecord& r) { return r.Redo.Mode != 0 ? r.Redo.end() : r.Undo.end(); }

} // namespace

// Sizes are capped at kMaxStreamEnd before the mode is looked at; an unknown mode, 0 included, is
// refused.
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

// The record is zeroed first, so every unused byte is zero and the checksum is reproducible; the
// caption is cut by cutLength, then padded with blanks to kCaptionBytes.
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
    put(out, at::UndoSharedAt, r.Undo.SharedAt);
    put(out, at::UndoSharedLength, r.Undo.SharedLength);
    put(out, at::RedoSharedAt, r.Redo.SharedAt);
    put(out, at::RedoSharedLength, r.Redo.SharedLength);
    // Seeded with the step number: a record read from another slot fails Decode even when its
    // bytes are intact.
    put(out, at::RecordChecksum, StreamChecksum::of(out, at::RecordChecksum, static_cast<uint64_t>(step)));
}

bool Decode(int64_t step, const unsigned char* in, UndoStepRecord& r) {
    if (get<uint64_t>(in, at::RecordChecksum) !=
        StreamChecksum::of(in, at::RecordChecksum, static_cast<uint64_t>(step)))
        return false;
    // Decoding goes into a local record, and r is assigned only after every check passes, so r is
    // untouched on failure.
    UndoStepRecord d;
    const std::string_view stored(reinterpret_cast<const char*>(in), kCaptionBytes);
    // The stored bytes are cut by the same cutLength rule Encode used, then the padding blanks are
    // stripped.
    d.Caption = trimmed(stored.substr(0, shortstr::cutLength(stored, kCaptionWidth, kCaptionBytes)));
    // Braced in the member order of UndoSide; reordering its fields would mix these values up
    // without any error.
    d.Undo = {get<int32_t>(in, at::UndoMode),        get<int64_t>(in, at::UndoOffset),
              get<int64_t>(in, at::UndoLength),      get<int64_t>(in, at::UndoWritten),
              get<uint64_t>(in, at::UndoChecksum),   get<int64_t>(in, at::UndoSharedAt),
              get<int64_t>(in, at::UndoSharedLength)};
    d.Redo = {get<int32_t>(in, at::RedoMode),        get<int64_t>(in, at::RedoOffset),
              get<int64_t>(in, at::RedoLength),      get<int64_t>(in, at::RedoWritten),
              get<uint64_t>(in, at::RedoChecksum),   get<int64_t>(in, at::RedoSharedAt),
              get<int64_t>(in, at::RedoSharedLength)};
    // A shared part of the undo side must lie wholly before the undo stream itself.
    if (!validSide(d.Undo) || !validShare(d.Undo, d.Undo.Offset)) return false;
    // A redo side never begun must be all zero, so "no redo" has one encoding only.
    if (d.Redo.Mode == 0) {
        if (d.Redo.Offset != 0 || d.Redo.Length != 0 || d.Redo.Written != 0 || d.Redo.Checksum != 0 ||
            d.Redo.SharedAt != 0 || d.Redo.SharedLength != 0)
            return false;
    } else if (!validSide(d.Redo) || !validShare(d.Redo, d.Undo.Offset) || d.Redo.Offset != d.Undo.end()) {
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
    // With ec, is_directory does not throw; an error counts as not a folder, which falls back to
    // the default folder.
    const std::string folder = !tempDir.empty() && std::filesystem::is_directory(tempDir, ec) ? tempDir : std::string();
    if (!MakeTempFileName(folder, "UDC", "TMP", 5, FIndexFileName)) return fail(UndoError::FileError);
    // Any failure after the index name was reserved removes both names and leaves FFilesOpen
    // false.
    if (!MakeTempFileName(folder, "UDD", "TMP", 5, FDataFileName) ||
        !indexFile_.open(FIndexFileName, platform::File::Mode::ReadWrite) ||
        !dataFile_.open(FDataFileName, platform::File::Mode::ReadWrite)) {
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
    // The write and replay states are dropped even when no files are open.
    stopReading();
    stopWriting();
    FPosition = FCount = 0;
    FRemaining = 0;
    if (!FFilesOpen) return ok();
    indexFile_.close();
    dataFile_.close();
    // Both removals run before their results are combined, so the data file is removed even when
    // the index file is not.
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
    // The files stay open under the same names; only their contents go.
    const bool indexEmptied = indexFile_.resize(0);
    const bool dataEmptied = dataFile_.resize(0);
    return indexEmptied && dataEmptied ? ok() : fail(UndoError::FileError);
}

bool TUndoItem::BeginUndoEntry(int32_t mode, std::string_view caption, const void* data, int64_t totalSize,
                               int64_t size) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    // Checked before anything changes, so a refused call leaves the history and the open step as
    // they were.
    if (!validArguments(mode, data, totalSize, size) || FPosition >= kMaxSteps) return fail(UndoError::BadArguments);
    // The write position comes from the index, never from where a read or an earlier write stopped.
    int64_t start = 0;
    // Example: a previous undo stream at 0 with 500 own bytes and no redo gives start 500; with a
    // redo side at 500 holding 300 own bytes, start is 800.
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
    // Truncating frees the bytes of the dropped redo steps and of anything else after the previous
    // step.
    if (!dataFile_.resize(start)) return fail(UndoError::FileError);

    UndoStepRecord record;
    record.Caption = std::string(caption);
    // Written and Checksum start at 0 and the shared fields keep their default 0; writeBytes puts
    // the first `size` bytes at start.
    record.Undo = {mode, start, totalSize, 0, 0};
    if (!writeBytes(FPosition, std::move(record), Side::Undo, StreamChecksum(), data, size)) return false;
    // FPosition advances only after the bytes and the record are both written.
    FCount = ++FPosition;
    // A freshly begun side may look for a repeated copy once.
    mayShare_ = true;
    return true;
}

bool TUndoItem::BeginRedoEntry(int32_t mode, const void* data, int64_t totalSize, int64_t size) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    // Once the redo side is begun, writing_ is Redo, so a second BeginRedoEntry is refused and the
    // undo side can take no more appends.
    if (writing_ != Side::Undo) return fail(UndoError::NoOpenSide);
    // The redo stream starts at the undo side's end, so Undo.end() + totalSize must stay within
    // kMaxStreamEnd.
    if (!validArguments(mode, data, totalSize, size) || open_.Undo.end() > kMaxStreamEnd - totalSize)
        return fail(UndoError::BadArguments);
    UndoStepRecord record = open_;
    record.Redo = {mode, open_.Undo.end(), totalSize, 0, 0};
    if (!writeBytes(FPosition - 1, std::move(record), Side::Redo, StreamChecksum(), data, size)) return false;
    mayShare_ = true;
    return true;
}

bool TUndoItem::appendData(const void* data, int64_t length) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (writing_ == Side::None) return fail(UndoError::NoOpenSide);
    const UndoSide& side = writing_ == Side::Undo ? open_.Undo : open_.Redo;
    // Example: Length 100 and Written 70 allow at most 30 bytes.
    if (length < 0 || (length > 0 && !data) || length > side.Length - side.Written)
        return fail(UndoError::BadArguments);
    if (length > 0 && !stopSharing()) return false; // own bytes never follow shared ones
    // writeBytes goes on from openChecksum_, so the side's checksum covers all its bytes in order
    // across appends.
    return writeBytes(FPosition - 1, open_, writing_, openChecksum_, data, length);
}

bool TUndoItem::AppendRepeatedData(const void* data, int64_t length) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (writing_ == Side::None) return fail(UndoError::NoOpenSide);
    const UndoSide& side = writing_ == Side::Undo ? open_.Undo : open_.Redo;
    if (length < 0 || (length > 0 && !data) || length > side.Length - side.Written)
        return fail(UndoError::BadArguments);
    int64_t at = side.SharedAt + side.SharedLength; // where the shared part goes on
    // A plain append is used when there is nothing to compare, when sharing was ruled out for this
    // side, or when a side with no shared part yet has no copy to point at; repeatedPlace sets
    // `at` only when it finds one.
    if (length == 0 || !mayShare_ || (side.SharedLength == 0 && !repeatedPlace(at))) return appendData(data, length);
    // The bytes must be the very ones already kept there: compared, not assumed.
    std::vector<unsigned char> piece(static_cast<size_t>(std::min<int64_t>(length, kCheckPiece)));
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min<int64_t>(length - done, static_cast<int64_t>(piece.size()));
        // The first piece that differs or cannot be read sends the whole length to appendData,
        // which turns any shared part into own bytes first.
        if (!dataFile_.readAt(at + done, piece.data(), n) || std::memcmp(piece.data(), bytes + done, size_t(n)) != 0)
            return appendData(data, length);
        done += n;
        UiTurns::Give();
    }
    UndoStepRecord record = open_;
    UndoSide& shared = writing_ == Side::Undo ? record.Undo : record.Redo;
    // The shared part takes its start from the copy only on the first shared append; later ones
    // extend it.
    if (shared.SharedLength == 0) shared.SharedAt = at;
    shared.SharedLength += length;
    shared.Written += length;
    // The checksum is updated on a copy and adopted only after the record is stored, as writeBytes
    // does.
    StreamChecksum checksum = openChecksum_;
    checksum.update(data, static_cast<size_t>(length));
    shared.Checksum = checksum.digest();
    if (!storeRecord(FPosition - 1, record)) return fail(UndoError::FileError);
    open_ = std::move(record);
    openChecksum_ = checksum;
    return ok();
}

// Where a copy of the rest of the open side would lie: the end of the undo stream of the step before, when that
// stream is complete, long enough, and keeps those bytes in one place.
bool TUndoItem::repeatedPlace(int64_t& at) {
    mayShare_ = false; // one place is tried per side
    const UndoSide& side = writing_ == Side::Undo ? open_.Undo : open_.Redo;
    UndoStepRecord before;
    // Only the step right before the open one (FPosition - 2) is searched, and only for a side
    // that shares nothing yet.
    if (FPosition < 2 || side.SharedLength != 0 || !loadRecord(FPosition - 2, before)) return false;
    const UndoSide& from = before.Undo;
    // rest is what the open side still lacks; the copy would be the last rest bytes of the earlier
    // undo stream, starting at index first. Example: earlier Length 1000, open side Length 300
    // with Written 100: rest 200, first 800.
    const int64_t rest = side.Length - side.Written, first = from.Length - rest;
    if (!from.complete() || first < 0) return false;
    // The bytes must lie in one place: all among the earlier stream's own bytes, or all within its
    // shared tail; a range across the two is refused. Example: own 600, SharedAt 50, first 800
    // gives at 250.
    if (from.Length <= from.own())
        at = from.Offset + first;
    else if (first >= from.own())
        at = from.SharedAt + (first - from.own());
    else
        return false;
    // An `at` of 0 is refused because SharedAt 0 means nothing is shared.
    mayShare_ = at > 0;
    return mayShare_;
}

// The shared part becomes own bytes again, copied from where it is kept, so that more bytes can follow it.
bool TUndoItem::stopSharing() {
    mayShare_ = false;
    UndoStepRecord record = open_;
    UndoSide& side = writing_ == Side::Undo ? record.Undo : record.Redo;
    if (side.SharedLength == 0) return true;
    std::vector<unsigned char> piece(static_cast<size_t>(std::min<int64_t>(side.SharedLength, kCheckPiece)));
    // The shared bytes are copied to just after the side's own bytes; Written and Checksum stay,
    // since the stream's bytes do not change.
    for (int64_t done = 0; done < side.SharedLength;) {
        const int64_t n = std::min<int64_t>(side.SharedLength - done, static_cast<int64_t>(piece.size()));
        if (!dataFile_.readAt(side.SharedAt + done, piece.data(), n) ||
            !dataFile_.writeAt(side.end() + done, piece.data(), n))
            return fail(UndoError::FileError);
        done += n;
        UiTurns::Give();
    }
    // With SharedLength 0, own() equals Written and end() moves past the copied bytes.
    side.SharedAt = side.SharedLength = 0;
    if (!storeRecord(FPosition - 1, record)) return fail(UndoError::FileError);
    open_ = std::move(record);
    return true;
}

// Appends the bytes to one side of `record`, then writes the record; only once both are on disk does it become the
// step being written, so that a failed write leaves the store as it was.
bool TUndoItem::writeBytes(int32_t step, UndoStepRecord record, Side which, StreamChecksum checksum, const void* data,
                           int64_t length) {
    UndoSide& side = which == Side::Undo ? record.Undo : record.Redo;
    // A zero length writes no data but still stores the record, which is how a Begin call with
    // size 0 creates its record.
    if (length > 0 && !dataFile_.writeAt(side.end(), data, length)) return fail(UndoError::FileError);
    checksum.update(data, static_cast<size_t>(length));
    side.Written += length;
    side.Checksum = checksum.digest();
    if (!storeRecord(step, record)) return fail(UndoError::FileError);
    open_ = std::move(record);
    openChecksum_ = checksum;
    // Only a successful write switches writing_, so a failed BeginRedoEntry leaves the undo side
    // open for appends.
    writing_ = which;
    return ok();
}

bool TUndoItem::CancelEntry() {
    if (writing_ == Side::None) return fail(UndoError::NoOpenSide);
    stopWriting();
    // The step being written is always FPosition - 1, so stepping back removes it; its index
    // record stays in the file beyond FCount.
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
    // A side never begun, or not written to its Length, gives no caption.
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
    if (!checkStream(side, buffer)) return false; // leaves the first chunk in the buffer
    const int64_t n = std::min<int64_t>(side.Length, static_cast<int64_t>(buffer.size()));

    // Position moves only after the check passed, so a failed check leaves the history as it was;
    // starting a replay ends any step being written.
    stopWriting();
    if (undo) {
        FPosition = step;
        if (!record.Redo.complete()) FCount = FPosition; // nothing to redo this step with
    } else {
        FPosition = step + 1;
    }
    reading_ = which;
    readSide_ = side;
    // Example: a 10000-byte stream with a 4096-byte buffer gives a first chunk of 4096 and
    // FRemaining 5904, then chunks of 4096 and 1808.
    readPosition_ = n;
    FRemaining = side.Length - n;
    // A stream that fits the buffer ends the replay at once, so a following ReadNext call fails
    // with NotReplaying.
    if (FRemaining == 0) stopReading();
    totalSize = side.Length;
    chunkSize = n;
    return ok();
}

bool TUndoItem::readNextChunk(Side which, std::span<unsigned char> buffer, int64_t& chunkSize) {
    // A side read to its end has reading_ None, so reading past it fails here.
    if (reading_ != which) return fail(UndoError::NotReplaying);
    if (buffer.empty()) return fail(UndoError::BadArguments);
    const int64_t n = std::min<int64_t>(FRemaining, static_cast<int64_t>(buffer.size()));
    // readSide_ is the copy taken when the replay began, so the bytes come from where checkStream
    // summed them; a failed read ends the replay.
    if (!readStream(readSide_, readPosition_, buffer.data(), n)) {
        stopReading();
        return fail(UndoError::DataDamaged);
    }
    readPosition_ += n;
    FRemaining -= n;
    if (FRemaining == 0) stopReading();
    chunkSize = n;
    return ok();
}

bool TUndoItem::ReadStep(int32_t step, UndoStepRecord& record) {
    if (!FFilesOpen) return fail(UndoError::NotOpen);
    if (step < 0 || step >= FCount) return fail(UndoError::NoStep);
    // ok() runs only when the load succeeds, so a failure keeps loadRecord's IndexDamaged.
    return loadRecord(step, record) && ok();
}

bool TUndoItem::loadRecord(int32_t step, UndoStepRecord& record) {
    unsigned char raw[undoindex::kRecordSize];
    // A failed read and a record that Decode refuses both report IndexDamaged; success leaves
    // lastError_ for the caller to set.
    if (!indexFile_.readAt(int64_t(step) * undoindex::kRecordSize, raw, sizeof raw) ||
        !undoindex::Decode(step, raw, record))
        return fail(UndoError::IndexDamaged);
    return true;
}

bool TUndoItem::storeRecord(int32_t step, const UndoStepRecord& record) {
    unsigned char raw[undoindex::kRecordSize];
    undoindex::Encode(step, record, raw);
    // Callers turn a false result into FileError.
    return indexFile_.writeAt(int64_t(step) * undoindex::kRecordSize, raw, sizeof raw);
}

// The whole stream is read and summed before any of it is handed out, so that a consumer never applies half of a
// stream that turns out to be damaged. Its first chunk is read into the transfer buffer and stays there for the
// hand-out; only the rest goes through a piece of its own and is read again chunk by chunk. A stream that fits the
// buffer is read once.
bool TUndoItem::checkStream(const UndoSide& side, std::span<unsigned char> buffer) {
    if (!side.complete()) return fail(UndoError::IncompleteSide);
    const int64_t fileSize = dataFile_.size();
    // side.end() covers the own bytes only; by validShare, a shared part lies earlier in the file.
    if (fileSize < 0 || side.end() > fileSize) return fail(UndoError::DataDamaged);
    const int64_t first = std::min<int64_t>(side.Length, static_cast<int64_t>(buffer.size()));
    if (!readStream(side, 0, buffer.data(), first)) return fail(UndoError::DataDamaged);
    StreamChecksum checksum;
    checksum.update(buffer.data(), static_cast<size_t>(first));
    const int64_t rest = side.Length - first;
    if (rest > 0) {
        std::vector<unsigned char> piece(static_cast<size_t>(std::min<int64_t>(rest, kCheckPiece)));
        for (int64_t done = first; done < side.Length;) {
            const int64_t n = std::min<int64_t>(side.Length - done, static_cast<int64_t>(piece.size()));
            if (!readStream(side, done, piece.data(), n)) return fail(UndoError::DataDamaged);
            checksum.update(piece.data(), static_cast<size_t>(n));
            done += n;
            UiTurns::Give();
        }
    }
    // fail always returns false, so the result is true only on a match, and DataDamaged is set
    // otherwise.
    return checksum.digest() == side.Checksum || fail(UndoError::DataDamaged);
}

// Bytes of a stream from `position` on: its own bytes first, then the shared part where that is kept.
bool TUndoItem::readStream(const UndoSide& side, int64_t position, unsigned char* out, int64_t length) {
    const int64_t own = side.own();
    // Example: Written 1000 with SharedLength 300 (own 700) and SharedAt 200: reading 100 bytes
    // from position 650 takes 50 at Offset + 650, then 50 at file offset 200.
    if (position < own) {
        const int64_t n = std::min(length, own - position);
        if (!dataFile_.readAt(side.Offset + position, out, n)) return false;
        position += n;
        out += n;
        length -= n;
    }
    return length == 0 || dataFile_.readAt(side.SharedAt + (position - own), out, length);
}

} // namespace velmor
