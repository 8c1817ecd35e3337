/*
 * Routes each undo/redo call for a document number to that number's TUndoItem and lends every read
 * the one shared transfer buffer. Each routed call records the item's LastError, or BadArguments
 * for a number outside 1..128, in lastError_. Recording goes side by side through Begin and Append
 * calls. Replay goes StartUndo or StartRedo, then ReadNext chunks until the whole stream is out,
 * and replay() drives that loop for a consumer. Every chunk handed out points into buffer_, so the
 * next read overwrites it and SetBufferSize replaces it. Before a large operation,
 * URDataSizeWarning asks whether to record it at all, or reuses a remembered answer.
 */
#include "TUndoRedoManager.h"

#include "EngineCaptions.h"
#include "Prompts.h"

#include <new>

namespace velmor {

// Creates all 128 items up front, item k numbered k, so Item can index FItems[k-1].
// SetBufferSize(0) then allocates the 0x60000-byte default transfer buffer.
TUndoRedoManager::TUndoRedoManager(Prompts& prompts, UndoWarningSettings settings)
    : prompts_(prompts), settings_(settings) {
    FItems.reserve(kItemCount);
    for (int32_t i = 1; i <= kItemCount; ++i) FItems.push_back(std::make_unique<TUndoItem>(i));
    SetBufferSize(0);
}

TUndoRedoManager::~TUndoRedoManager() = default;

// Document numbers are 1-based: number 1 is FItems[0] and 128 is FItems[127]; 0, negatives and 129
// up give nullptr.
TUndoItem* TUndoRedoManager::Item(int32_t waveIndex) {
    return waveIndex >= 1 && waveIndex <= kItemCount ? FItems[size_t(waveIndex - 1)].get() : nullptr;
}

// Shared body of the per-document calls. An unknown number sets BadArguments without touching any
// item. Otherwise the action runs and the item's own LastError is copied, so after a routed call
// lastError_ shows that call's outcome, success included. CanUndo and CanRedo do not come through
// here and leave lastError_ as it was.
template <typename F> bool TUndoRedoManager::forward(int32_t waveIndex, F&& action) {
    TUndoItem* item = Item(waveIndex);
    if (!item) {
        lastError_ = UndoError::BadArguments;
        return false;
    }
    const bool result = action(*item);
    lastError_ = item->LastError();
    return result;
}

bool TUndoRedoManager::OpenItem(int32_t waveIndex, const std::string& tempDir) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.OpenFiles(tempDir); });
}

bool TUndoRedoManager::CloseItem(int32_t waveIndex) {
    return forward(waveIndex, [](TUndoItem& i) { return i.CloseFiles(); });
}

bool TUndoRedoManager::BeginUndoEntry(int32_t waveIndex, int32_t mode, std::string_view caption, const void* data,
                                      int64_t totalSize, int64_t size) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.BeginUndoEntry(mode, caption, data, totalSize, size); });
}

bool TUndoRedoManager::AppendUndoData(int32_t waveIndex, const void* data, int64_t length) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.AppendUndoData(data, length); });
}

bool TUndoRedoManager::BeginRedoEntry(int32_t waveIndex, int32_t mode, const void* data, int64_t totalSize,
                                      int64_t size) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.BeginRedoEntry(mode, data, totalSize, size); });
}

bool TUndoRedoManager::AppendRedoData(int32_t waveIndex, const void* data, int64_t length) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.AppendRedoData(data, length); });
}

bool TUndoRedoManager::AppendRepeatedData(int32_t waveIndex, const void* data, int64_t length) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.AppendRepeatedData(data, length); });
}

bool TUndoRedoManager::CancelEntry(int32_t waveIndex) {
    return forward(waveIndex, [](TUndoItem& i) { return i.CancelEntry(); });
}

bool TUndoRedoManager::CanUndo(int32_t waveIndex) {
    TUndoItem* item = Item(waveIndex);
    return item && item->CanUndo();
}

bool TUndoRedoManager::CanRedo(int32_t waveIndex) {
    TUndoItem* item = Item(waveIndex);
    return item && item->CanRedo();
}

bool TUndoRedoManager::GetUndoCaption(int32_t waveIndex, int32_t& mode, std::string& caption) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.GetUndoCaption(mode, caption); });
}

bool TUndoRedoManager::GetRedoCaption(int32_t waveIndex, int32_t& mode, std::string& caption) {
    return forward(waveIndex, [&](TUndoItem& i) { return i.GetRedoCaption(mode, caption); });
}

bool TUndoRedoManager::Purge(int32_t waveIndex) {
    return forward(waveIndex, [](TUndoItem& i) { return i.Purge(); });
}

// TUndoItem::DiscardRedo returns nothing, so this reports true for any valid number, while
// lastError_ is still copied from the item.
bool TUndoRedoManager::DiscardRedo(int32_t waveIndex) {
    return forward(waveIndex, [](TUndoItem& i) {
        i.DiscardRedo();
        return true;
    });
}

// data is pointed at the transfer buffer, where the first chunk lands. The caption is read first;
// when that fails (no step, or an incomplete side), && skips ReadFirstUndoChunk, so the item is
// not moved.
bool TUndoRedoManager::StartUndo(int32_t waveIndex, int32_t& mode, std::string& caption, const unsigned char*& data,
                                 int64_t& totalSize, int64_t& chunkSize) {
    return forward(waveIndex, [&](TUndoItem& i) {
        data = buffer_.get();
        return i.GetUndoCaption(mode, caption) && i.ReadFirstUndoChunk(buffer(), totalSize, chunkSize);
    });
}

bool TUndoRedoManager::StartRedo(int32_t waveIndex, int32_t& mode, std::string& caption, const unsigned char*& data,
                                 int64_t& totalSize, int64_t& chunkSize) {
    return forward(waveIndex, [&](TUndoItem& i) {
        data = buffer_.get();
        return i.GetRedoCaption(mode, caption) && i.ReadFirstRedoChunk(buffer(), totalSize, chunkSize);
    });
}

// Each next chunk overwrites the previous one in the same buffer, so a caller must apply or copy a
// chunk before asking for the next.
bool TUndoRedoManager::ReadNextUndoChunk(int32_t waveIndex, const unsigned char*& data, int64_t& chunkSize) {
    return forward(waveIndex, [&](TUndoItem& i) {
        data = buffer_.get();
        return i.ReadNextUndoChunk(buffer(), chunkSize);
    });
}

bool TUndoRedoManager::ReadNextRedoChunk(int32_t waveIndex, const unsigned char*& data, int64_t& chunkSize) {
    return forward(waveIndex, [&](TUndoItem& i) {
        data = buffer_.get();
        return i.ReadNextRedoChunk(buffer(), chunkSize);
    });
}

bool TUndoRedoManager::ReplayUndo(int32_t waveIndex, const UndoChunkConsumer& consumer) {
    return replay(waveIndex, true, consumer);
}

bool TUndoRedoManager::ReplayRedo(int32_t waveIndex, const UndoChunkConsumer& consumer) {
    return replay(waveIndex, false, consumer);
}

// Example: a 1000-byte side read as chunks of 400, 400 and 200 bytes reaches the consumer with
// StreamOffset 0, 400 and 800. After the third chunk the offset is 1000, equal to TotalSize, and
// true is returned without another read.
bool TUndoRedoManager::replay(int32_t waveIndex, bool undo, const UndoChunkConsumer& consumer) {
    int32_t mode = 0;
    std::string caption;
    // Value-initialised so StreamOffset starts at 0 before the first chunk is counted.
    UndoChunk chunk{};
    const bool started = undo ? StartUndo(waveIndex, mode, caption, chunk.Data, chunk.TotalSize, chunk.Size)
                              : StartRedo(waveIndex, mode, caption, chunk.Data, chunk.TotalSize, chunk.Size);
    if (!started) return false;
    chunk.Mode = mode;
    // Caption is a view of the local string caption, which lives only until replay returns, so a
    // consumer must not keep it past its call.
    chunk.Caption = caption;
    for (;;) {
        // A consumer's false ends the replay at once with false; no further chunk is read.
        if (!consumer(chunk)) return false;
        chunk.StreamOffset += chunk.Size;
        if (chunk.StreamOffset == chunk.TotalSize) return true;
        const bool read = undo ? ReadNextUndoChunk(waveIndex, chunk.Data, chunk.Size)
                               : ReadNextRedoChunk(waveIndex, chunk.Data, chunk.Size);
        if (!read) return false;
    }
}

// kb above kMaxBufferKB (1024 x 1024 KB) is refused. Zero or a negative value means the
// 0x60000-byte default; for example, 64 gives 65536 bytes. With nothrow new, a failed allocation
// returns false, and the old buffer is released only after the new one exists.
bool TUndoRedoManager::SetBufferSize(int32_t kb) {
    if (kb > kMaxBufferKB) return false;
    const int64_t size = kb < 1 ? kDefaultBufferSize : int64_t(kb) * 1024;
    std::unique_ptr<unsigned char[]> fresh(new (std::nothrow) unsigned char[size_t(size)]);
    if (!fresh) return false;
    buffer_ = std::move(fresh);
    bufferSize_ = size;
    return true;
}

bool TUndoRedoManager::URDataSizeWarning(int64_t undoSize, int64_t redoSize) {
    // A remembered action 0 means skip recording (true); any other remembered action means record
    // (false), without asking.
    if (settings_.NoMoreUndoRedoDataSizeWarn) return settings_.NoMoreUndoRedoDataSizeWarnAction == 0;
    const int64_t limit = int64_t(settings_.URDataSizeWarning) * 1024;
    // Both sides strictly below the limit record without asking. With the default 8192 KB the
    // limit is 8388608 bytes, and a side of exactly that size asks.
    if (undoSize < limit && redoSize < limit) return false;
    // A Yes answer records the operation; every other answer returns true, so nothing is recorded.
    const NoMoreAnswer reply = prompts_.askYesNoWithNoMore(
        kRemindCaption, QStringLiteral("本次操作的数据量超出预设的警告数值，是否保存撤销/"
                                       "重复信息（若此次不保存，则以前的撤销/重复信息会成为无效）？"));
    // Ticking do-not-ask stores a No as action 0 and any other answer as 1, in settings_ only;
    // callers read them back through WarningSettings.
    if (reply.noMore) {
        settings_.NoMoreUndoRedoDataSizeWarn = true;
        settings_.NoMoreUndoRedoDataSizeWarnAction = reply.answer == PromptAnswer::No ? 0 : 1;
    }
    return reply.answer != PromptAnswer::Yes;
}

// When recording is skipped, the whole store of that document is purged, so neither undo nor redo
// is offered afterwards. Purge's result only reaches lastError_.
bool TUndoRedoManager::QueryUndoSize(int32_t waveIndex, int64_t undoSize, int64_t redoSize) {
    const bool skip = URDataSizeWarning(undoSize, redoSize);
    if (skip) Purge(waveIndex);
    return skip;
}

} // namespace velmor
