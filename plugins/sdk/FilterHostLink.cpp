/*
 * Records an effect run's undo and redo items and drives its progress window by calling the host
 * and progress callbacks directly. call passes the callback the context, the address of the record
 * pointer, the address of its size and a result slot; progress forwards a command to the progress
 * callback. ReadBlock and WriteBlock move the document's window through its buffer, and
 * ProgressUpdate sets the position, lets the host handle messages and waits out a pause. SaveUndo
 * builds region_ and asks the undo size before writeSide sends a side, and SaveRedo relies on the
 * region_ that SaveUndo filled.
 */
#include "FilterHostLink.h"

#include <chrono>
#include <limits>
#include <thread>

namespace velmor::sdk {

namespace {

int64_t headerSize(int32_t mode) {
    return mode == umFormatAndData ? kUndoFormatAndDataHeaderSize : kUndoRangeHeaderSize;
}

} // namespace

FilterHostLink::FilterHostLink(TWaveObjectInfoAndData& document, TProgressProc progress, THostServiceProc host,
                               void* context)
    : document_(document), progress_(progress), host_(host), context_(context) {}

int32_t FilterHostLink::call(int32_t service, void* record, int32_t size) {
    // With no host callback every service fails with 1.
    if (!host_) return 1;
    int32_t result = 0;
    // result starts at 0, so a host that leaves it untouched counts as success.
    host_(context_, service, &record, &size, &result);
    return result;
}

void FilterHostLink::progress(int32_t command, void* data, int32_t size, int32_t* state) {
    if (!progress_) return;
    int32_t unused = 0;
    // A caller without a state gets a local one, so the callback is always given a writable state.
    progress_(command, data, size, state ? state : &unused);
}

bool FilterHostLink::ReadBlock(uint32_t position) {
    currentBlock_ = position;
    TWaveBlockRecord rec{document_.WaveIndex, position, document_.Data};
    return call(hsReadBlock, &rec, sizeof rec) == 0;
}

bool FilterHostLink::WriteBlock(uint32_t position) {
    TWaveBlockRecord rec{document_.WaveIndex, position, document_.Data};
    return call(hsWriteBlock, &rec, sizeof rec) == 0;
}

void FilterHostLink::showProgress(const std::string& caption) {
    TProgressDlgShowRecord rec{};
    rec.Min = 0;
    rec.Max = 100;
    rec.Caption = caption;
    progress(pcShow, &rec, sizeof rec);
}

void FilterHostLink::hideProgress() { progress(pcHide, nullptr, 0); }

void FilterHostLink::resetProgress() { progress(pcReset, nullptr, 0); }

void FilterHostLink::setProgressPosition(int32_t percent) { progress(pcSetPosition, &percent, sizeof percent); }

void FilterHostLink::setProgressText(const std::string& text) {
    // The VStr lives until the callback returns; the callback is given its address.
    VStr value(text);
    progress(pcSetText, &value, sizeof value);
}

void FilterHostLink::processMessages() { call(hsProcessMessages, nullptr, 0); }

bool FilterHostLink::ProgressUpdate(int32_t percent) {
    setProgressPosition(percent);
    processMessages();
    int32_t state = psRunning;
    progress(pcGetState, nullptr, 0, &state);
    // Not paused: true only for a cancel, false for running.
    if (state != psPaused) return state == psCancelled;
    // A cancel that ends the pause stays in the progress window and stops the next update.
    while (state == psPaused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        processMessages();
        progress(pcGetState, nullptr, 0, &state);
    }
    // Answers false whatever state ended the pause. The loop has no time limit, so it lasts as
    // long as the window stays paused.
    return false;
}

bool FilterHostLink::SaveUndo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption) {
    const TWaveRegionRecord& before = document_.Region;
    region_ = before;
    region_.SelStart = start;
    region_.SelLength = length;
    region_.SelEnd = start + length;
    // For umRangeReplace the size is the old selection: replacing 1000 bytes by 400 asks for 1000
    // plus the header. The sum is made in 64 bits so it cannot wrap, and items over the int32
    // maximum are refused.
    const int64_t size = int64_t(mode == umRangeReplace ? before.SelLength : length) + headerSize(mode);
    if (size > std::numeric_limits<int32_t>::max()) return false;
    TUndoSizeQueryRecord query{uint32_t(size), uint32_t(size), 0, {}};
    // Only SkipUndo is read back; the result of the call is ignored.
    call(hsQueryUndoSize, &query, sizeof query);
    noUndo_ = query.SkipUndo != 0;
    if (noUndo_) return true;
    undoRecorded_ = writeSide(true, mode, start, length, caption);
    return undoRecorded_;
}

bool FilterHostLink::SaveRedo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption) {
    region_.SelStart = start;
    // Under umRangeUndo the redo side describes an empty selection at start.
    region_.SelLength = mode == umRangeUndo ? 0 : length;
    region_.SelEnd = start + region_.SelLength;
    return writeSide(false, mode, start, length, caption);
}

bool FilterHostLink::writeSide(bool undo, int32_t mode, uint32_t start, uint32_t length, const std::string& caption) {
    const uint32_t rangeLength = mode == umRangeReplace ? document_.Region.SelLength : length;
    int64_t size = int64_t(rangeLength) + headerSize(mode);
    // umRangeRedo carries no wave data, so length is taken off again and, unless the mode is
    // replace, only the header size remains; the item then ends after the region records.
    if (mode == umRangeRedo) size -= length;
    if (size > std::numeric_limits<int32_t>::max()) return false;
    const int32_t dataSize = int32_t(size);

    TUndoRedoInfoRecord info{};
    info.Mode = mode;
    info.Caption = caption;
    info.DataSize = dataSize;
    info.Header = &document_.Region;
    info.HeaderSize = sizeof(TWaveRegionRecord);
    if (call(undo ? hsBeginUndo : hsBeginRedo, &info, sizeof info) != 0) return false;

    const int32_t append = undo ? hsWriteUndoData : hsWriteRedoData;
    auto write = [&](const void* bytes, int32_t count) {
        TUndoRedoBlockRecord block{dataSize, 0, bytes, count, 0};
        return call(append, &block, sizeof block) == 0;
    };
    const TWaveFormatRecord format = document_.Format;
    // The view and region_ are always written; the format follows only for umFormatAndData. Any
    // failed append abandons the item and answers false.
    if (!write(&document_.View, sizeof(TWaveViewRecord)) || !write(&region_, sizeof region_)) return false;
    if (mode == umFormatAndData && !write(&format, sizeof format)) return false;
    if (mode == umRangeRedo) return true;
    TUndoRedoWaveRangeRecord range{document_.WaveIndex, dataSize, start, rangeLength};
    return call(undo ? hsCopyWaveToUndo : hsCopyWaveToRedo, &range, sizeof range) == 0;
}

} // namespace velmor::sdk
