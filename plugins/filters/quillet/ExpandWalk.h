#pragma once
// The 3-D expansion's walk: every source frame of the rewritten range mixed into the frame delayBytes after it,
// from the last frame to the first, so that each source frame is read before anything writes it. In memory the
// walk runs in the document's block; in a temporary file the source and the destination each have a private copy of
// one window, read and written through the host, so that the two move through the windows independently.
//
// Rules:
// - length is the bytes rewritten (expandRange), a whole number of frames; the frames from the selection start are
//   the sources. Progress counts the bytes done upward from 0 with the walker's rule, with pause and cancel.
// - Block-wise: a stop still writes the destination's window back; a refused read or write ends the walk with
//   Failed. Afterwards the host's window buffer is read again from the file, so the window the host holds never
//   differs from the file it was written behind.
// - The description must be sound (isSoundDescription) and stereo; the copies hold BufferSize bytes each.

#include "ExpandKernel.h"
#include "HostBlocks.h"
#include "SelectionWalker.h"

namespace velmor::filters {

WalkOutcome expandInMemory(EffectLink& link, const ExpandKernel& kernel, int64_t delayBytes, int64_t length);

WalkOutcome expandBlockWise(EffectLink& link, HostBlocks& blocks, uint8_t* sourceCopy, uint8_t* destCopy,
                            const ExpandKernel& kernel, int64_t delayBytes, int64_t length);

} // namespace velmor::filters
