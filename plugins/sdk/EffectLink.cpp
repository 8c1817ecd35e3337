/*
 * Records one effect run's undo and redo items with the host through HostLink, and moves the
 * document's window in and out of its buffer. SaveUndo builds the selection the effect leaves in
 * region_, starting from the document's region, then asks the host the undo size and writes the
 * undo side unless that was declined. SaveRedo only changes the selection fields of region_, so it
 * relies on SaveUndo having filled the rest first. writeSide begins an item, appends the view,
 * region_ and, for umFormatAndData, the format, then has the host copy the wave range.
 */
#include "EffectLink.h"

#include <limits>

namespace velmor::sdk {

namespace {

// umFormatAndData uses its own header size; every other mode uses the range header size.
int64_t headerSize(int32_t mode) {
    return mode == umFormatAndData ? kUndoFormatAndDataHeaderSize : kUndoRangeHeaderSize;
}

} // namespace

EffectLink::EffectLink(TWaveObjectInfoAndData& document, TProgressProc progress, THostServiceProc host, void* context)
    : document_(document), host_(host, context), progress_(progress, host_, PauseCancel::AtNextUpdate) {}

bool EffectLink::ReadBlock(uint32_t position) {
    // Set before the read, so it holds the position asked for even when the read fails.
    currentBlock_ = position;
    return host_.ReadBlock(document_.WaveIndex, position, document_.Data);
}

bool EffectLink::WriteBlock(uint32_t position) {
    return host_.WriteBlock(document_.WaveIndex, position, document_.Data);
}

bool EffectLink::SaveUndo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption) {
    const TWaveRegionRecord& before = document_.Region;
    region_ = before;
    region_.SelStart = start;
    region_.SelLength = length;
    region_.SelEnd = start + length;
    // For umRangeReplace the size is the selection before the effect, not the new length:
    // replacing a 1000-byte selection by 400 bytes asks for 1000 plus the header. The sum is made
    // in 64 bits so that a length near 4 GiB cannot wrap.
    const int64_t size = int64_t(mode == umRangeReplace ? before.SelLength : length) + headerSize(mode);
    if (size > std::numeric_limits<int32_t>::max()) return false;
    TUndoSizeQueryRecord query{uint32_t(size), uint32_t(size), 0, {}};
    host_.call(hsQueryUndoSize, query);
    // Only SkipUndo is read from the host's answer; the result of the call is not checked.
    noUndo_ = query.SkipUndo != 0;
    if (noUndo_) return true;
    undoRecorded_ = writeSide(true, mode, start, length, caption);
    return undoRecorded_;
}

bool EffectLink::SaveRedo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption) {
    region_.SelStart = start;
    // Under umRangeUndo the redo side describes an empty selection at start.
    region_.SelLength = mode == umRangeUndo ? 0 : length;
    region_.SelEnd = start + region_.SelLength;
    return writeSide(false, mode, start, length, caption);
}

bool EffectLink::writeSide(bool undo, int32_t mode, uint32_t start, uint32_t length, const std::string& caption) {
    const uint32_t rangeLength = mode == umRangeReplace ? document_.Region.SelLength : length;
    int64_t size = int64_t(rangeLength) + headerSize(mode);
    // umRangeRedo items carry no wave data, so length is taken off again. Unless the mode is
    // replace, only the header size is left.
    if (mode == umRangeRedo) size -= length;
    if (size > std::numeric_limits<int32_t>::max()) return false;
    const int32_t dataSize = int32_t(size);

    TUndoRedoInfoRecord info{};
    info.Mode = mode;
    info.Caption = caption;
    info.DataSize = dataSize;
    info.Header = &document_.Region;
    info.HeaderSize = sizeof(TWaveRegionRecord);
    if (host_.call(undo ? hsBeginUndo : hsBeginRedo, info) != 0) return false;

    const int32_t append = undo ? hsWriteUndoData : hsWriteRedoData;
    auto write = [&](const void* bytes, int32_t count) {
        TUndoRedoBlockRecord block{dataSize, 0, bytes, count, 0};
        return host_.call(append, block) == 0;
    };
    const TWaveFormatRecord format = document_.Format;
    if (!write(&document_.View, sizeof(TWaveViewRecord)) || !write(&region_, sizeof region_)) return false;
    if (mode == umFormatAndData && !write(&format, sizeof format)) return false;
    if (mode == umRangeRedo) return true;
    TUndoRedoWaveRangeRecord range{document_.WaveIndex, dataSize, start, rangeLength};
    return host_.call(undo ? hsCopyWaveToUndo : hsCopyWaveToRedo, range) == 0;
}

} // namespace velmor::sdk
