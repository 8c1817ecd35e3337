#pragma once
// The host services as one plug-in call reaches them: memory the host will own, the document's window, temporary
// names, the format summary, the message pump and the play state, each as a small typed call; call() sends any
// service with any record for what has no wrapper (undo, notifications, previews).
//
// Rules: a link lives for one entry call and keeps no state of its own. Without a host callback every service
// fails (result 1). Results follow the contract: 0 is success. Nothing here throws except std::bad_alloc from the
// texts it makes.

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>

namespace velmor::sdk {

class HostLink {
public:
    explicit HostLink(const THostPluginInterfaceRecord& rec) : hostProc_(rec.HostCallback), context_(rec.Context) {}
    // An effect's entry gets the callback and context apart.
    HostLink(THostServiceProc hostProc, void* context) : hostProc_(hostProc), context_(context) {}

    // The service's result; data is what the host left in its place (hsGetMem writes a block address there).
    int32_t call(int32_t service, void*& data, int32_t size = 0) const;
    template <class Record> int32_t call(int32_t service, Record& record) const {
        void* data = &record;
        return call(service, data, int32_t(sizeof(Record)));
    }

    // hsGetMem: true with the block (nil for size 0); false with nil when the host refuses or size does not fit.
    bool AllocateHostMemory(void*& block, int64_t size) const;
    // hsReallocMem: true with the moved block; false with block unchanged.
    bool reallocateHostMemory(void*& block, int64_t size) const;
    // hsFreeMem for a block (nil does nothing); block becomes nil.
    void freeHostMemory(void*& block) const;

    // hsReadBlock and hsWriteBlock: the document's window at byte position from or into buffer.
    bool ReadBlock(int32_t waveIndex, uint32_t position, void* buffer) const;
    bool WriteBlock(int32_t waveIndex, uint32_t position, void* buffer) const;

    // hsGetTempFileName: a fresh name in the host's temporary folder, or an empty text when the host refuses.
    std::string tempFileName(const std::string& prefix, int32_t count, const std::string& extension) const;
    // hsNotifyFileExtraInformation: the format summary the host shows for the document.
    void notifyFileExtraInformation(int32_t waveIndex, const std::string& text) const;
    // hsShowMessage: a box the host shows (kind mkInformation, mkWarning or mkError); a host without the service
    // shows nothing.
    void showMessage(int32_t kind, const std::string& caption, const std::string& text) const;
    // hsProcessMessages: one turn of the host's message pump.
    void processMessages() const;
    // hsGetPlayState: the play-state word (plsPlaying, ...), 0 when the host gives none.
    int32_t playState() const;

private:
    THostServiceProc hostProc_;
    void* context_;
};

} // namespace velmor::sdk
