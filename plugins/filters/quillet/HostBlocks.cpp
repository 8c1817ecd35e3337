/*
 * Thin calls to the host's services; each one counts a zero answer as success.
 */
#include "HostBlocks.h"

namespace velmor::filters {

void* HostBlocks::getMem(uint32_t size) {
    void* memory = nullptr;
    // A nonzero answer gives nullptr, whatever memory holds.
    return host_.call(hsGetMem, memory, int32_t(size)) == 0 ? memory : nullptr;
}

void HostBlocks::freeMem(void* memory, uint32_t size) { host_.call(hsFreeMem, memory, int32_t(size)); }

bool HostBlocks::notifyRegionAndFormat(TWaveObjectInfoAndData& document) {
    TNotifyWaveRegionAndFormatRecord rec{waveIndex_, 0, &document.Region, &document.View, &document.Format};
    return host_.call(hsNotifyWaveRegionAndFormat, rec) == 0;
}

} // namespace velmor::filters
