#pragma once
// What an effect keeps while it runs, on top of the one host link and the one progress loop every plug-in uses: the
// document description, the window now in its buffer, and the effect's undo and redo items. One link serves one
// effect run.
//
// Rules:
// - Services go through host() (HostLink) and the progress window through progress() (PlugInProgress, where a
//   cancel that ends a pause stops the next update). Without a host callback every service fails.
// - ReadBlock and WriteBlock move the document's window through the document's buffer; currentBlock() is the
//   position asked for last (-1 before the first read).
// - SaveUndo asks the undo-size question first; when the user declines, nothing more is sent and undoDeclined() tells
//   it. Otherwise the item gets the region before, the view, the region after, the format (mode 2) and the data of
//   the range (not mode 5). SaveRedo writes the other side the same way. Both answer false when a service failed.

#include "HostLink.h"
#include "PlugInProgress.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>

namespace velmor::sdk {

class EffectLink {
public:
    EffectLink(TWaveObjectInfoAndData& document, TProgressProc progress, THostServiceProc host, void* context);

    TWaveObjectInfoAndData& document() const { return document_; }
    const HostLink& host() const { return host_; }
    PlugInProgress& progress() { return progress_; }

    // The document's window starting at position, into or from the document's buffer.
    bool ReadBlock(uint32_t position);
    bool WriteBlock(uint32_t position);
    int64_t currentBlock() const { return currentBlock_; }

    // Mode is one of the contract's undo modes 2 to 6; start and length are bytes of the document.
    [[nodiscard]] bool SaveUndo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption);
    [[nodiscard]] bool SaveRedo(int32_t mode, uint32_t start, uint32_t length, const std::string& caption);
    bool undoDeclined() const { return noUndo_; }
    bool undoRecorded() const { return undoRecorded_; }

private:
    bool writeSide(bool undo, int32_t mode, uint32_t start, uint32_t length, const std::string& caption);

    TWaveObjectInfoAndData& document_;
    HostLink host_;
    PlugInProgress progress_;
    int64_t currentBlock_ = -1;
    bool noUndo_ = false;
    bool undoRecorded_ = false;
    // The selection the effect leaves, written into both sides; the rest of it is the document's region.
    TWaveRegionRecord region_{};
};

} // namespace velmor::sdk
