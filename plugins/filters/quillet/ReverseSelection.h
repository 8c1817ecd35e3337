#pragma once
// The frames of the document's selection put in the opposite order, in place: frame k and frame F - 1 - k change
// places (only the chosen channel's samples in stereo), a head cursor moving forward from the first frame and a
// tail cursor back from the last, while the head has advanced fewer than SelLength div 2 bytes.
//
// Rules:
// - In memory both cursors work in the document's block. In a temporary file the head works in the host's window
//   buffer and the tail in the work buffer (BufferSize bytes); blocks start at multiples of BufferSize. A cursor
//   that enters the block the other one holds continues in the other's buffer, so each block touched is read once
//   and written back once, with all its exchanges made, when its last cursor leaves it or at the end.
// - Progress: position 0 first, then the nearest whole percent of the head's bytes over SelLength div 2 before each
//   step, whenever it changed, with the user's pause and cancel.
// - Outcomes: Done; Stopped by the user (the blocks held are written back first, so the file holds exactly the
//   exchanges made); Failed when a read or write was refused. The description must be sound (isSoundDescription).

#include "EffectLink.h"
#include "FrameExchanger.h"
#include "HostBlocks.h"
#include "SelectionWalker.h"

namespace velmor::filters {

// work may be null for a document in memory.
WalkOutcome reverseSelection(EffectLink& link, HostBlocks& blocks, uint8_t* work, const FrameExchanger& exchange);

} // namespace velmor::filters
