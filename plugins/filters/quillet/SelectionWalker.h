#pragma once
// One pass over the selection of the document, frame by frame, the same for a document in memory and one in its
// temporary file: in memory the frames are reached in the document's block, otherwise through the host's window
// buffer, which is written back when the walk moves on to the next window and once at the end.
//
// Rules:
// - The frame kernel is called as kernel(frame, offset) for every frame of the selection in order, offset being the
//   frame's byte distance from the selection start; it changes the frame in place. A kernel that has run(frames,
//   count, offset) gets the frames between two progress steps or window changes in one call instead. A walk given
//   a smaller unit (one sample) treats each unit as a frame, for the kernel and for the progress.
// - Progress: position 0 first; then, before a frame, the nearest whole percent of the bytes done (halves to even)
//   whenever it differs from the last one sent, with the user's pause and cancel. A selection of one frame sends
//   position 0 only; 100 is never sent.
// - Outcomes: Done; Stopped by the user; Failed when the host could not read or write a window. A stopped walk still
//   writes its window back, so that the document's file holds exactly the frames changed so far (whether the host
//   then takes them back or keeps them) and never differs from the window the host holds.
// - The description must be sound (isSoundDescription): nothing here checks it again.

#include "EffectLink.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace velmor::filters {

// The host link is shared by every effect library.
using sdk::EffectLink;

enum class WalkOutcome { Done, Stopped, Failed };

// Whether an effect may walk the document as described: PCM of 8 or 16 bits in one or two channels, a selection of
// whole frames inside the data, and a block (memory) or window (temporary file) that holds what it claims to.
bool isSoundDescription(const TWaveObjectInfoAndData& document);

namespace walker_detail {

// The first frame offset after `done` whose percent differs from the one at `done`; total when none does.
inline int64_t nextPercentChange(int64_t done, int64_t total, int64_t frame) {
    const int64_t now = sdk::percentOf(done, total);
    if (now >= 100) return total;
    // Near where the rounded percent reaches now + 1, then settled exactly on the frame grid.
    int64_t k = ((2 * now + 1) * total + 200 * frame - 1) / (200 * frame);
    const int64_t first = done / frame + 1;
    k = std::max(k, first);
    while (k > first && sdk::percentOf((k - 1) * frame, total) > now) --k;
    while (k * frame < total && sdk::percentOf(k * frame, total) <= now) ++k;
    return std::min(k * frame, total);
}

} // namespace walker_detail

// A kernel that also takes a run of consecutive frames at once: kernel.run(frames, count, offset).
template <typename Kernel>
concept RunsFrames = requires(Kernel k, uint8_t* frames, uint32_t count, uint32_t offset) {
    k.run(frames, count, offset);
};

// unit: the bytes the kernel takes per call and the grain of the progress, a whole part of a frame (an effect that
// treats every sample alike may walk sample by sample, so that its progress counts samples).
template <typename Kernel> WalkOutcome walkSelection(EffectLink& link, Kernel&& kernel, int64_t unit) {
    TWaveObjectInfoAndData& d = link.document();
    const int64_t start = d.Region.SelStart;
    const int64_t length = d.Region.SelLength;
    const int64_t window = d.BufferSize;
    const int64_t frame = unit;
    const bool inMemory = d.InMemory != 0;
    auto* data = static_cast<uint8_t*>(d.Data);

    link.progress().setPosition(0);
    uint8_t* p = data + start;
    if (!inMemory) {
        const int64_t first = start / window * window;
        if (!link.ReadBlock(uint32_t(first))) return WalkOutcome::Failed;
        p = data + (start - first);
    }
    int64_t last = 0;
    int64_t done = 0;
    while (done < length) {
        const int64_t percent = sdk::percentOf(done, length);
        if (percent != last) {
            if (link.progress().ProgressUpdate(int32_t(percent))) {
                if (!inMemory && !link.WriteBlock(uint32_t(link.currentBlock()))) return WalkOutcome::Failed;
                return WalkOutcome::Stopped;
            }
            last = percent;
        }
        int64_t stop = walker_detail::nextPercentChange(done, length, frame);
        if (!inMemory) {
            const int64_t block = (start + done) / window * window;
            if (block != link.currentBlock()) {
                if (!link.WriteBlock(uint32_t(link.currentBlock())) || !link.ReadBlock(uint32_t(block)))
                    return WalkOutcome::Failed;
                p = data + (start + done - block);
            }
            stop = std::min(stop, block + window - start);
        }
        if constexpr (RunsFrames<std::remove_reference_t<Kernel>>) {
            const int64_t count = (stop - done) / frame;
            kernel.run(p, uint32_t(count), uint32_t(done));
            p += count * frame;
            done = stop;
        } else {
            for (; done < stop; done += frame, p += frame) kernel(p, uint32_t(done));
        }
    }
    if (!inMemory && !link.WriteBlock(uint32_t(link.currentBlock()))) return WalkOutcome::Failed;
    return WalkOutcome::Done;
}

template <typename Kernel> WalkOutcome walkSelection(EffectLink& link, Kernel&& kernel) {
    return walkSelection(link, std::forward<Kernel>(kernel), int64_t(link.document().Format.BlockAlign));
}

} // namespace velmor::filters
