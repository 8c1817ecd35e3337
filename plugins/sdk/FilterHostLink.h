#pragma once
// What an effect asks of the host while it runs, as every effect library does it: the document's windows,
// the progress window with pause and cancel, and the effect's undo and redo items. One link serves one effect run; it
// keeps the document description, the callbacks and the little state the run needs (the window in the buffer,
// whether the user declined undo).
//
// Rules:
// - Every host service goes through HostCallback(Context, service, &record, &size, &result); sizes are the contract's
//   constants. Without a host callback every service fails.
// - ProgressUpdate sends the position, pumps messages once and reads the state; while paused it pumps until the user
//   resumes or cancels. A cancel pressed during a pause is reported by the next update (the progress window keeps
//   it). True means: stop.
// - SaveUndo asks the undo-size question first; when the user declines, nothing more is sent and undoDeclined() tells
//   it. Otherwise the item gets the region before, the view, the region after, the format (mode 2) and the data of
//   the range (not mode 5). SaveRedo writes the other side the same way. Both answer false when a service failed.

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>

namespace velmor::sdk {

class FilterHostLink {
public:
    FilterHostLink(TWaveObjectInfoAndData& document, TProgressProc progress, THostServiceProc host, void* context);

    TWaveObjectInfoAndData& document() const { return document_; }

    // The document's window starting at position, into or from the document's buffer.
    bool ReadBlock(uint32_t position);
    bool WriteBlock(uint32_t position);
    // The byte position of the window now in the buffer (the one asked for last); -1 before the first read.
    int64_t currentBlock() const { return currentBlock_; }

    void showProgress(const std::string& caption);
    void hideProgress();
    void resetProgress();
    void setProgressPosition(int32_t percent);
    void setProgressText(const std::string& text);
    [[nodiscard]] bool ProgressUpdate(int32_t percent);

    // Mode is one of the contract's undo modes 2 to 6; start and length are bytes of the document.
    [[nodiscard]] bool SaveUndo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption);
    [[nodiscard]] bool SaveRedo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption);
    bool undoDeclined() const { return noUndo_; }
    bool undoRecorded() const { return undoRecorded_; }

    // One turn of the host's message pump.
    void processMessages();

private:
    int32_t call(int32_t service, void* record, int32_t size);
    void progress(int32_t command, void* data, int32_t size, int32_t* state = nullptr);
    bool writeSide(bool undo, int32_t mode, uint32_t start, uint32_t length, const std::string& caption);

    TWaveObjectInfoAndData& document_;
    TProgressProc progress_;
    THostServiceProc host_;
    void* context_;
    int64_t currentBlock_ = -1;
    bool noUndo_ = false;
    bool undoRecorded_ = false;
    // The selection the effect leaves, written into both sides; the rest of it is the document's region.
    TWaveRegionRecord region_{};
};

} // namespace velmor::sdk
