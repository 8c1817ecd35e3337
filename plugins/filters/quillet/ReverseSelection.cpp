/*
 * Reverses the selection in place by exchanging frames in pairs from both ends, for a document in
 * memory or in its temporary file. One stepping loop sends the progress and stops on cancel. In
 * memory each step exchanges the two frames directly. On file, each step first moves the head and
 * tail cursors into the blocks that hold their positions, and the two share one buffer when they
 * meet in a block. A block is written back when its last cursor leaves it and again at the end,
 * even after a stop.
 */
#include "ReverseSelection.h"

namespace velmor::filters {

namespace {

// One end of the reversal: the block it works in and the buffer that holds that block.
struct Cursor {
    // Byte offset of the block's start, always a multiple of BufferSize, and the position passed
    // to blocks.read and blocks.write.
    int64_t block;
    uint8_t* buffer;
};

// Steps both ends toward each other; step(advanced, head, tail) moves nothing itself and answers false to stop.
template <typename Step> WalkOutcome steps(EffectLink& link, int64_t half, int64_t frame, Step step) {
    link.progress().setPosition(0);
    int64_t last = 0;
    // advanced grows by one frame while it is below half. With 5 frames of 4 bytes, half is 10, so
    // steps run at 0, 4 and 8, and the last step exchanges the middle frame with itself.
    for (int64_t advanced = 0; advanced < half; advanced += frame) {
        const int64_t percent = sdk::percentOf(advanced, half);
        if (percent != last) {
            // A true answer means the user stopped, so the loop returns before this step exchanges
            // anything.
            if (link.progress().ProgressUpdate(int32_t(percent))) return WalkOutcome::Stopped;
            last = percent;
        }
        if (const WalkOutcome o = step(advanced); o != WalkOutcome::Done) return o;
    }
    return WalkOutcome::Done;
}

} // namespace

WalkOutcome reverseSelection(EffectLink& link, HostBlocks& blocks, uint8_t* work, const FrameExchanger& exchange) {
    TWaveObjectInfoAndData& d = link.document();
    const int64_t start = d.Region.SelStart;
    const int64_t length = d.Region.SelLength;
    const int64_t frame = d.Format.BlockAlign;
    const int64_t half = length / 2;
    auto* data = static_cast<uint8_t*>(d.Data);
    // Start of the last frame of the selection, where the tail cursor begins.
    const int64_t lastFrame = start + length - frame;

    if (d.InMemory) {
        return steps(link, half, frame, [&](int64_t advanced) {
            exchange(data + start + advanced, data + lastFrame - advanced);
            return WalkOutcome::Done;
        });
    }
    // Only an empty selection, or a single one-byte frame, reaches this point. No block is read or
    // written.
    if (half == 0) {
        link.progress().setPosition(0);
        return WalkOutcome::Done;
    }

    const int64_t window = d.BufferSize;
    auto blockOf = [window](int64_t position) { return position / window * window; };
    Cursor head{blockOf(start), data};
    if (!blocks.read(uint32_t(head.block), head.buffer)) return WalkOutcome::Failed;
    Cursor tail = head;
    // The tail gets the work buffer only when the last frame lies in another block. Otherwise both
    // cursors share the window buffer.
    if (blockOf(lastFrame) != head.block) {
        tail = {blockOf(lastFrame), work};
        if (!blocks.read(uint32_t(tail.block), tail.buffer)) return WalkOutcome::Failed;
    }
    // The blocks still held go back to the file, the tail's only when it is not the head's.
    auto writeBack = [&] {
        if (!blocks.write(uint32_t(head.block), head.buffer)) return false;
        return tail.block == head.block || blocks.write(uint32_t(tail.block), tail.buffer);
    };

    const WalkOutcome outcome = steps(link, half, frame, [&](int64_t advanced) {
        const int64_t h = start + advanced;
        const int64_t t = lastFrame - advanced;
        if (blockOf(h) != head.block) {
            // While the tail still holds the head's old block, that block is not written yet. The
            // tail carries the exchanges made there and writes them back when it leaves.
            if (head.block != tail.block && !blocks.write(uint32_t(head.block), head.buffer))
                return WalkOutcome::Failed;
            if (blockOf(h) == tail.block) {
                // The head takes over the tail's buffer instead of reading the block again, so the
                // exchanges the tail made in it are kept.
                head = tail;
            } else {
                head = {blockOf(h), data};
                if (!blocks.read(uint32_t(head.block), head.buffer)) return WalkOutcome::Failed;
            }
        }
        if (blockOf(t) != tail.block) {
            if (head.block != tail.block && !blocks.write(uint32_t(tail.block), tail.buffer))
                return WalkOutcome::Failed;
            if (blockOf(t) == head.block) {
                tail = head;
            } else {
                tail = {blockOf(t), work};
                if (!blocks.read(uint32_t(tail.block), tail.buffer)) return WalkOutcome::Failed;
            }
        }
        exchange(head.buffer + (h - head.block), tail.buffer + (t - tail.block));
        return WalkOutcome::Done;
    });
    // On a failure nothing is written back. A stop still writes the held blocks before Stopped is
    // returned.
    if (outcome == WalkOutcome::Failed) return outcome;
    if (!writeBack()) return WalkOutcome::Failed;
    return outcome;
}

} // namespace velmor::filters
