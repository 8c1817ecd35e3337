/*
 * Checks the description that the walkers rely on: a selection of whole frames inside the data,
 * and either a memory block that holds all the data or a file window made of whole frames.
 */
#include "SelectionWalker.h"

#include "WaveFormatRules.h"

namespace velmor::filters {

bool isSoundDescription(const TWaveObjectInfoAndData& d) {
    const TWaveFormatRecord& f = d.Format;
    if (!IsPcmLayout(f) || !d.Data) return false;
    const uint64_t frame = f.BlockAlign;
    const uint64_t start = d.Region.SelStart;
    const uint64_t length = d.Region.SelLength;
    if (start % frame != 0 || length % frame != 0 || start + length > d.DataLength) return false;
    if (d.InMemory) return d.DataLength <= d.BufferSize;
    return d.BufferSize > 0 && d.BufferSize % frame == 0;
}

} // namespace velmor::filters
