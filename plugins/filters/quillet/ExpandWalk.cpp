/*
 * Walks the source frames from last to first and calls the expand kernel on each frame and the
 * frame delayBytes after it. In memory the kernel works in the document's block. Block-wise, two
 * private window copies track the source and the destination separately; the host reads each one
 * only when the walk crosses into a new window. The destination window is written back whenever
 * the walk leaves it, and once more at the end.
 */
#include "ExpandWalk.h"

namespace velmor::filters {

namespace {

// Frames from the last to the first, with the progress of the bytes done; visit(source offset) per frame.
template <typename Visit> WalkOutcome backwards(EffectLink& link, int64_t length, Visit visit) {
    const TWaveObjectInfoAndData& d = link.document();
    const int64_t frame = d.Format.BlockAlign;
    link.progress().setPosition(0);
    int64_t last = 0;
    for (int64_t done = 0; done < length; done += frame) {
        // The host is polled only when the whole percent changes, so a long walk polls at most
        // once per percent step.
        const int64_t percent = sdk::percentOf(done, length);
        if (percent != last) {
            if (link.progress().ProgressUpdate(int32_t(percent))) return WalkOutcome::Stopped;
            last = percent;
        }
        // Example: SelStart 1000, length 400, frame 4: done 0 visits source 1396, and done 396
        // visits 1000.
        if (!visit(int64_t(d.Region.SelStart) + length - frame - done)) return WalkOutcome::Failed;
    }
    return WalkOutcome::Done;
}

} // namespace

WalkOutcome expandInMemory(EffectLink& link, const ExpandKernel& kernel, int64_t delayBytes, int64_t length) {
    auto* data = static_cast<uint8_t*>(link.document().Data);
    return backwards(link, length, [&](int64_t source) {
        kernel(data + source, data + source + delayBytes);
        return true;
    });
}

WalkOutcome expandBlockWise(EffectLink& link, HostBlocks& blocks, uint8_t* sourceCopy, uint8_t* destCopy,
                            const ExpandKernel& kernel, int64_t delayBytes, int64_t length) {
    const int64_t window = link.document().BufferSize;
    int64_t sourceBlock = -1, destBlock = -1;
    WalkOutcome outcome = backwards(link, length, [&](int64_t source) {
        const int64_t dest = source + delayBytes;
        // Window starts are rounded down to multiples of BufferSize; example: window 65536 and
        // dest 70000 give db 65536.
        const int64_t db = dest / window * window, sb = source / window * window;
        if (db != destBlock) {
            // Destination blocks only move down: one left behind is done.
            if (destBlock >= 0 && !blocks.write(uint32_t(destBlock), destCopy)) return false;
            destBlock = db;
            // Read before the kernel writes, so the bytes of the window the walk does not touch
            // survive the write back.
            if (!blocks.read(uint32_t(db), destCopy)) return false;
        }
        // The source window is only ever read, never written back.
        if (sb != sourceBlock) {
            sourceBlock = sb;
            if (!blocks.read(uint32_t(sb), sourceCopy)) return false;
        }
        kernel(sourceCopy + (source - sb), destCopy + (dest - db));
        return true;
    });
    // A Stopped walk still writes its current destination window; a Failed one does not.
    if (outcome != WalkOutcome::Failed && destBlock >= 0 && !blocks.write(uint32_t(destBlock), destCopy))
        outcome = WalkOutcome::Failed;
    // Done whenever a window was used, even after a failure, so the host's buffer matches whatever
    // reached the file.
    if (destBlock >= 0 && !link.ReadBlock(uint32_t(destBlock))) outcome = WalkOutcome::Failed;
    return outcome;
}

} // namespace velmor::filters
