/*
 * Thin wrappers over the host's service callback. Each one packs its arguments into the data/size
 * pair the callback takes, calls host_ with context_, and treats a result of 0 as success. Every
 * wrapper does nothing and reports failure when no callback is set.
 */
#include "HostBlocks.h"

namespace velmor::filters {

bool HostBlocks::block(int32_t service, uint32_t position, void* buffer) {
    if (!host_) return false;
    // The record carries the wave index, the byte position and the caller's buffer; service
    // decides whether the host reads or writes the block.
    TWaveBlockRecord rec{waveIndex_, position, buffer};
    void* data = &rec;
    int32_t size = sizeof rec;
    int32_t result = 0;
    host_(context_, service, &data, &size, &result);
    return result == 0;
}

void* HostBlocks::getMem(uint32_t size) {
    if (!host_) return nullptr;
    void* memory = nullptr;
    auto asked = int32_t(size);
    int32_t result = 0;
    // The requested size goes in through the size slot, and the host returns the block's address
    // in the data slot.
    host_(context_, hsGetMem, &memory, &asked, &result);
    return result == 0 ? memory : nullptr;
}

void HostBlocks::freeMem(void* memory, uint32_t size) {
    if (!host_) return;
    auto given = int32_t(size);
    int32_t result = 0;
    host_(context_, hsFreeMem, &memory, &given, &result);
}

bool HostBlocks::notifyRegionAndFormat(TWaveObjectInfoAndData& document) {
    if (!host_) return false;
    // The host receives pointers into the document itself, so it can update the region, view and
    // format in place.
    TNotifyWaveRegionAndFormatRecord rec{waveIndex_, 0, &document.Region, &document.View, &document.Format};
    void* data = &rec;
    int32_t size = sizeof rec;
    int32_t result = 0;
    host_(context_, hsNotifyWaveRegionAndFormat, &data, &size, &result);
    return result == 0;
}

} // namespace velmor::filters
