#pragma once
// The host services and the progress window as one open or save call reaches them: memory that the host will own,
// document windows, the format summary, and a progress display that reports the user's cancel.

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>

namespace wavio {

class THostLink {
public:
    explicit THostLink(const THostPluginInterfaceRecord& rec);
    ~THostLink(); // hides a progress display that is still shown
    THostLink(const THostLink&) = delete;
    THostLink& operator=(const THostLink&) = delete;

    // hsGetMem: true with the block (nil for size 0), false with nil when the host refuses.
    bool AllocateHostMemory(void*& block, int64_t size);
    void FreeHostMemory(void*& block);
    // hsReadBlock: one window of the document's data file at position into buffer.
    bool ReadHostBlock(int32_t waveIndex, uint32_t position, void* buffer);
    void NotifyFileExtraInformation(int32_t waveIndex, const std::string& text);

    void ProgressBegin(int32_t min, int32_t max, const char* caption);
    // Position done/total in percent; false once the user has cancelled. While paused it waits for resume or cancel.
    bool ProgressUpdate(int64_t done, int64_t total);
    void ProgressEnd();

private:
    int32_t service(int32_t code, void*& data, int32_t size);
    void progress(int32_t command, void* data, int32_t* result = nullptr);

    TProgressProc progressProc_;
    THostServiceProc hostProc_;
    void* context_;
    bool progressShown_ = false;
    int32_t progressMax_ = 0;
};

} // namespace wavio
