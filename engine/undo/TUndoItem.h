#pragma once
// The undo history of one document, on disk: an index file of fixed-size step records ("UDC?????.TMP") and a data
// file of byte streams ("UDD?????.TMP"), both reserved in the temporary folder. A step has an undo side, written
// before the change, and a redo side, written after it; each side is one stream (header, then data) with the mode
// that says how it is replayed. Replay reads a stream back chunk by chunk through a transfer buffer the caller owns.
//
// The files are never trusted when they are read back: every index record carries a checksum (seeded with its step
// number) and the checksum of each of its streams; a record that fails, a stream that is incomplete, lies past the end
// of the data file or no longer matches its checksum is refused before any of its bytes are handed out, and no new
// step begins behind a step whose streams end past the end of the data file.

#include "File.h"
#include "StreamChecksum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmor {

enum class UndoError {
    None,
    NotOpen,        // the store's files are not open
    BadArguments,   // mode, sizes or data pointer refused, or more bytes than the side declared
    NoStep,         // nothing to undo or redo
    NoOpenSide,     // no step is being written (appending, redo side, cancel)
    NotReplaying,   // reading a next chunk without a replay of that side
    IncompleteSide, // the side to replay was never written or not to its declared length
    IndexDamaged,   // index file truncated, or a record fails its checks
    DataDamaged,    // data file truncated, or a stream fails its checksum
    FileError,      // a file could not be created, written or truncated
};

// One side of a step as the index keeps it. Mode 0: the side was never begun. The last SharedLength bytes of a
// stream may be bytes an earlier step already holds (a paste repeating what a cut took away): they are kept once, at
// SharedAt in the data file, before the step's own streams; the stream's own bytes end where the shared part begins.
struct UndoSide {
    int32_t Mode = 0;
    int64_t Offset = 0;    // of the stream in the data file
    int64_t Length = 0;    // declared size of the whole stream, header included
    int64_t Written = 0;   // bytes appended so far, shared ones included
    uint64_t Checksum = 0; // of the Written bytes
    int64_t SharedAt = 0;  // 0: nothing shared
    int64_t SharedLength = 0;

    bool complete() const { return Mode != 0 && Written == Length; }
    int64_t own() const { return Written - SharedLength; } // bytes at Offset
    int64_t end() const { return Offset + own(); }
};

struct UndoStepRecord {
    std::string Caption; // Encode cuts it to the caption width; Decode gives it back with blanks trimmed
    UndoSide Undo;
    UndoSide Redo;
};

// Whether a stream of `size` bytes is well-formed for an undo mode: a format record for umFormat, at least the
// format-and-data header for umFormatAndData, at least the range header for the other modes.
bool IsValidUndoStream(int32_t mode, int64_t size);

// The private layout of one index record (step k at byte k * kRecordSize):
//   0 caption, kCaptionBytes of UTF-8 padded with blanks
//  60 undo mode i32 | 64 undo offset i64 | 72 undo length i64
//  80 redo mode i32 | 84 zero | 88 redo offset i64 | 96 redo length i64
// 104 undo written i64 | 112 redo written i64 | 120 undo checksum u64 | 128 redo checksum u64
// 136 undo shared at i64 | 144 undo shared length i64 | 152 redo shared at i64 | 160 redo shared length i64
// 168..247 zero | 248 checksum of bytes 0..247, seeded with the step number
// All values little-endian. Decode refuses a record whose checksum or values do not hold.
namespace undoindex {
inline constexpr int kRecordSize = 256;
inline constexpr int kCaptionWidth = 40; // code-page-936 width (ASCII 1, other 2), cut at a whole character
inline constexpr int kCaptionBytes = 60;
void Encode(int64_t step, const UndoStepRecord& record, unsigned char* out);
bool Decode(int64_t step, const unsigned char* in, UndoStepRecord& record);
} // namespace undoindex

class TUndoItem {
public:
    explicit TUndoItem(int32_t waveIndex);
    ~TUndoItem(); // CloseFiles
    TUndoItem(const TUndoItem&) = delete;
    TUndoItem& operator=(const TUndoItem&) = delete;

    // Reserves the index and data files in tempDir (the private default temporary folder when tempDir is empty or
    // not an existing folder) and starts an empty history. Files still open are closed and deleted first.
    bool OpenFiles(const std::string& tempDir);
    // Closes and deletes both files (the second even when the first fails).
    bool CloseFiles();
    // Empties the history and truncates both files to length 0.
    bool Purge();

    // Begins a new step after the last one that can be undone, dropping the redo steps: its undo side of totalSize
    // bytes (header included) starts with `size` bytes of data. The caption is cut to kCaptionWidth.
    bool BeginUndoEntry(int32_t mode, std::string_view caption, const void* data, int64_t totalSize, int64_t size);
    // Begins the redo side of the step being written; its undo side must have been begun last.
    bool BeginRedoEntry(int32_t mode, const void* data, int64_t totalSize, int64_t size);
    // Both append to the side that was begun last, never past the size it declared.
    bool AppendUndoData(const void* data, int64_t length) { return appendData(data, length); }
    bool AppendRedoData(const void* data, int64_t length) { return appendData(data, length); }
    // Appends like them, but bytes that repeat the end of the undo stream of the step before, to the end of the side
    // being written, are kept as a reference to that copy instead of a second one. Each piece is compared with the
    // copy it would stand for; from the first piece that differs on, the side is written out as usual (the part
    // that matched is copied from there), so the stream replays the same bytes either way.
    bool AppendRepeatedData(const void* data, int64_t length);
    // Removes the step being written (begun and not yet replayed), as if it had never been begun. The redo steps
    // its beginning dropped stay dropped.
    bool CancelEntry();
    void DiscardRedo() { FCount = FPosition; }

    bool CanUndo() const { return FPosition != 0; }
    bool CanRedo() const { return FPosition < FCount; }
    // Caption (blanks trimmed) and mode of the side an Undo or a Redo would replay.
    bool GetUndoCaption(int32_t& mode, std::string& caption);
    bool GetRedoCaption(int32_t& mode, std::string& caption);

    // Start replaying the undo side of step FPosition - 1 (then FPosition - 1 steps remain undoable) or the redo side
    // of step FPosition: the stream is checked whole, its first chunk, min(stream, buffer) bytes, read once into
    // `buffer`. Nothing changes when the check or the read fails. Undoing a step without a complete redo side drops
    // the redo steps.
    bool ReadFirstUndoChunk(std::span<unsigned char> buffer, int64_t& totalSize, int64_t& chunkSize);
    bool ReadFirstRedoChunk(std::span<unsigned char> buffer, int64_t& totalSize, int64_t& chunkSize);
    // The next chunk of the side being replayed; false at its end or when that side is not being replayed.
    bool ReadNextUndoChunk(std::span<unsigned char> buffer, int64_t& chunkSize);
    bool ReadNextRedoChunk(std::span<unsigned char> buffer, int64_t& chunkSize);

    // The record of step `step` (0 .. Count - 1) as the index holds it, checked.
    bool ReadStep(int32_t step, UndoStepRecord& record);

    int32_t WaveIndex() const { return FWaveIndex; }
    bool FilesOpen() const { return FFilesOpen; }
    int32_t Position() const { return FPosition; }
    int32_t Count() const { return FCount; }
    const std::string& TempDir() const { return FTempDir; }
    const std::string& IndexFileName() const { return FIndexFileName; }
    const std::string& DataFileName() const { return FDataFileName; }
    UndoError LastError() const { return lastError_; }

private:
    enum class Side { None, Undo, Redo };

    bool appendData(const void* data, int64_t length);
    bool repeatedPlace(int64_t& at);
    bool stopSharing();
    bool readStream(const UndoSide& side, int64_t position, unsigned char* out, int64_t length);
    bool writeBytes(int32_t step, UndoStepRecord record, Side which, StreamChecksum checksum, const void* data,
                    int64_t length);
    bool readFirstChunk(Side side, std::span<unsigned char> buffer, int64_t& totalSize, int64_t& chunkSize);
    bool readNextChunk(Side side, std::span<unsigned char> buffer, int64_t& chunkSize);
    bool loadRecord(int32_t step, UndoStepRecord& record);
    bool storeRecord(int32_t step, const UndoStepRecord& record);
    bool checkStream(const UndoSide& side, std::span<unsigned char> buffer);
    bool captionOf(int32_t step, bool redo, int32_t& mode, std::string& caption);
    void stopWriting() { writing_ = Side::None; }
    void stopReading() { reading_ = Side::None; }
    bool fail(UndoError error) {
        lastError_ = error;
        return false;
    }
    bool ok() {
        lastError_ = UndoError::None;
        return true;
    }

    int32_t FWaveIndex;
    std::string FTempDir;
    bool FFilesOpen = false;
    std::string FIndexFileName;
    std::string FDataFileName;
    platform::File indexFile_;
    platform::File dataFile_;
    int32_t FPosition = 0; // steps that can be undone
    int32_t FCount = 0;    // steps stored

    // The step being written (always step FPosition - 1) and the side appends go to.
    Side writing_ = Side::None;
    UndoStepRecord open_;
    StreamChecksum openChecksum_;

    // Whether appends to the open side may still be kept as a reference (AppendRepeatedData).
    bool mayShare_ = false;

    // The side being replayed.
    Side reading_ = Side::None;
    UndoSide readSide_;
    int64_t readPosition_ = 0;
    int64_t FRemaining = 0;

    UndoError lastError_ = UndoError::None;
};

} // namespace velmor
