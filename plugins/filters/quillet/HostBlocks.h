#pragma once
// The host services an effect needs beyond its link: windows of the document read into or written from a buffer of
// the effect's choice, memory from the host (hsGetMem / hsFreeMem), and a new selection told to the host. Without a
// host callback every call fails.
//
// Rules: read and write answer false when the host refused; getMem answers nullptr when the host refused or gave no
// block, and a WorkBuffer gives its block back with hsFreeMem when it goes, on every path.

#include "HostLink.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>

namespace velmor::filters {

class HostBlocks {
public:
    HostBlocks(const sdk::HostLink& host, int32_t waveIndex) : host_(host), waveIndex_(waveIndex) {}
    HostBlocks(THostServiceProc host, void* context, int32_t waveIndex) : HostBlocks({host, context}, waveIndex) {}

    bool read(uint32_t position, void* buffer) { return host_.ReadBlock(waveIndex_, position, buffer); }
    bool write(uint32_t position, void* buffer) { return host_.WriteBlock(waveIndex_, position, buffer); }
    void* getMem(uint32_t size);
    void freeMem(void* memory, uint32_t size);
    // The document's region, view and format to the host (hsNotifyWaveRegionAndFormat).
    bool notifyRegionAndFormat(TWaveObjectInfoAndData& document);

private:
    sdk::HostLink host_;
    int32_t waveIndex_;
};

// A block of host memory held for as long as the object lives.
class WorkBuffer {
public:
    WorkBuffer(HostBlocks& host, uint32_t size) : host_(host), size_(size), data_(host.getMem(size)) {}
    ~WorkBuffer() {
        if (data_) host_.freeMem(data_, size_);
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    uint8_t* data() const { return static_cast<uint8_t*>(data_); }

private:
    HostBlocks& host_;
    uint32_t size_;
    void* data_;
};

} // namespace velmor::filters
