#pragma once
// One read-only pass over the selection of the document, frame by frame, the same for a document in memory and one
// in its temporary file: the walk of SelectionWalker.h without any write. The visitor is called as
// visitor.run(frames, count, offset) for the frames between two progress steps or window changes. Progress, pause
// and cancel as the walker's. Outcomes: Done; Stopped by the user; Failed when the host could not read a window.
// The description must be sound (isSoundDescription).

#include "SelectionWalker.h"

namespace velmor::filters {

template <typename Visitor> WalkOutcome readSelection(EffectLink& link, Visitor&& visitor) {
    TWaveObjectInfoAndData& d = link.document();
    const int64_t start = d.Region.SelStart;
    const int64_t length = d.Region.SelLength;
    const int64_t window = d.BufferSize;
    const int64_t frame = d.Format.BlockAlign;
    const bool inMemory = d.InMemory != 0;
    const auto* data = static_cast<const uint8_t*>(d.Data);

    link.progress().setPosition(0);
    const uint8_t* p = data + start;
    int64_t block = -1;
    int64_t last = 0;
    int64_t done = 0;
    while (done < length) {
        const int64_t percent = sdk::percentOf(done, length);
        if (percent != last) {
            if (link.progress().ProgressUpdate(int32_t(percent))) return WalkOutcome::Stopped;
            last = percent;
        }
        int64_t stop = walker_detail::nextPercentChange(done, length, frame);
        if (!inMemory) {
            const int64_t at = (start + done) / window * window;
            if (at != block) {
                if (!link.ReadBlock(uint32_t(at))) return WalkOutcome::Failed;
                block = at;
                p = data + (start + done - at);
            }
            stop = std::min(stop, block + window - start);
        }
        const int64_t count = (stop - done) / frame;
        visitor.run(p, uint32_t(count), uint32_t(done));
        p += count * frame;
        done = stop;
    }
    return WalkOutcome::Done;
}

} // namespace velmor::filters
