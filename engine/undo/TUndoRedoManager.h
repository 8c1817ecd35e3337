#pragma once
// The undo stores of all documents: one TUndoItem per document number 1..128 (documents use 1..64), the one transfer
// buffer every stream is read back through, and the question asked before a large step is recorded.

#include "TUndoItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class Prompts;

// The program settings the size question reads and, through "do not ask again", changes.
struct UndoWarningSettings {
    int32_t URDataSizeWarning = 8192;             // KB: a side of at least this many bytes asks first
    bool NoMoreUndoRedoDataSizeWarn = false;      // the question is no longer asked ...
    int32_t NoMoreUndoRedoDataSizeWarnAction = 0; // ... and the answer is: 0 record nothing, otherwise record
};

// One chunk of a side being replayed, as a consumer gets it.
struct UndoChunk {
    int32_t Mode;
    std::string_view Caption;
    int64_t TotalSize;         // of the whole stream, header included
    int64_t StreamOffset;      // of this chunk in the stream
    const unsigned char* Data; // the transfer buffer: valid until the next chunk is read
    int64_t Size;
};
// Applies one chunk; false stops the replay.
using UndoChunkConsumer = std::function<bool(const UndoChunk&)>;

class TUndoRedoManager {
public:
    static constexpr int32_t kItemCount = 128;
    static constexpr int64_t kDefaultBufferSize = 0x60000; // 384 KB
    static constexpr int32_t kMaxBufferKB = 1024 * 1024;

    explicit TUndoRedoManager(Prompts& prompts, UndoWarningSettings settings = {});
    ~TUndoRedoManager();
    TUndoRedoManager(const TUndoRedoManager&) = delete;
    TUndoRedoManager& operator=(const TUndoRedoManager&) = delete;

    // Each of these acts on the store of one document number and is false for a number outside 1..128.
    bool OpenItem(int32_t waveIndex, const std::string& tempDir);
    bool CloseItem(int32_t waveIndex);
    bool BeginUndoEntry(int32_t waveIndex, int32_t mode, std::string_view caption, const void* data, int64_t totalSize,
                        int64_t size);
    bool AppendUndoData(int32_t waveIndex, const void* data, int64_t length);
    bool BeginRedoEntry(int32_t waveIndex, int32_t mode, const void* data, int64_t totalSize, int64_t size);
    bool AppendRedoData(int32_t waveIndex, const void* data, int64_t length);
    // Appends bytes that may repeat the end of the step before's undo stream (see TUndoItem::AppendRepeatedData).
    bool AppendRepeatedData(int32_t waveIndex, const void* data, int64_t length);
    bool CancelEntry(int32_t waveIndex);
    bool CanUndo(int32_t waveIndex);
    bool CanRedo(int32_t waveIndex);
    bool GetUndoCaption(int32_t waveIndex, int32_t& mode, std::string& caption);
    bool GetRedoCaption(int32_t waveIndex, int32_t& mode, std::string& caption);
    bool Purge(int32_t waveIndex);
    bool DiscardRedo(int32_t waveIndex);

    // Caption and mode of the step, then its first chunk in the transfer buffer (see TUndoItem::ReadFirstUndoChunk).
    bool StartUndo(int32_t waveIndex, int32_t& mode, std::string& caption, const unsigned char*& data,
                   int64_t& totalSize, int64_t& chunkSize);
    bool StartRedo(int32_t waveIndex, int32_t& mode, std::string& caption, const unsigned char*& data,
                   int64_t& totalSize, int64_t& chunkSize);
    bool ReadNextUndoChunk(int32_t waveIndex, const unsigned char*& data, int64_t& chunkSize);
    bool ReadNextRedoChunk(int32_t waveIndex, const unsigned char*& data, int64_t& chunkSize);

    // Replays a whole side: StartUndo (StartRedo), then every chunk to the consumer in order. True when the
    // consumer took the whole stream.
    bool ReplayUndo(int32_t waveIndex, const UndoChunkConsumer& consumer);
    bool ReplayRedo(int32_t waveIndex, const UndoChunkConsumer& consumer);

    // Replaces the transfer buffer by one of kb KB; below 1 KB the default. False, keeping the buffer, above
    // kMaxBufferKB or when the memory cannot be had.
    bool SetBufferSize(int32_t kb);
    int64_t BufferSize() const { return bufferSize_; }

    // True when the coming operation, whose sides take undoSize and redoSize bytes, records no undo: the remembered
    // answer, else the question when a side reaches the warning size, else false.
    bool URDataSizeWarning(int64_t undoSize, int64_t redoSize);
    // The same, and the document's store is purged when nothing is recorded.
    bool QueryUndoSize(int32_t waveIndex, int64_t undoSize, int64_t redoSize);
    void SetWarningSettings(const UndoWarningSettings& settings) { settings_ = settings; }
    const UndoWarningSettings& WarningSettings() const { return settings_; }

    TUndoItem* Item(int32_t waveIndex); // nullptr outside 1..128
    UndoError LastError() const { return lastError_; }

private:
    template <typename F> bool forward(int32_t waveIndex, F&& action);
    bool replay(int32_t waveIndex, bool undo, const UndoChunkConsumer& consumer);
    std::span<unsigned char> buffer() { return {buffer_.get(), static_cast<size_t>(bufferSize_)}; }

    Prompts& prompts_;
    UndoWarningSettings settings_;
    std::vector<std::unique_ptr<TUndoItem>> FItems;
    std::unique_ptr<unsigned char[]> buffer_;
    int64_t bufferSize_ = 0;
    UndoError lastError_ = UndoError::None;
};

} // namespace velmor
