#pragma once
// The runs that make a document longer or shorter - inserting a range of new frames, deleting stretches of the
// selection - in memory and in the temporary data file, recorded for undo and redo and safe against failure.
//
// Rules:
// - Everything that can fail comes before the undo item: the larger memory block (hsReallocMem), the work buffer
//   (hsGetMem), a temporary file (hsGetTempFileName) holding the whole new data. A failure there, or a failed undo
//   item, leaves the document and its history as they were and answers prFailed (with a text to show when the data
//   file could not be opened, read or written).
// - A data-file document takes the new file only when it is complete (hsNotifyWaveDataChange, which lets the old
//   file go); the host's window is then read again from it. The new file is removed on every other path.
// - An insert records undo mode 5 (the range goes again) and redo mode 4; a deletion records mode 6 both ways over the
//   selection. No undo item is written for a change that does not happen; with undo declined nothing is recorded.
// - The user may stop an insert only while its range is filled. In the data file nothing has changed then:
//   prCancelled. In memory the range is already in place: with an undo item prAborted (the host takes it out again),
//   without one the run counts as done and everything after the last frame filled is silence.
// - Positions and lengths are whole frames; the new length stays within the host's largest document (checked by
//   fitsDocument before anything is asked of the host).

#include "EffectLink.h"
#include "SilenceScan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmor::filters {

using sdk::EffectLink;

// The largest document the host keeps (its 32-bit fields with room for one more window).
inline constexpr int64_t kLargestDocument = int64_t(INT32_MAX) - 4 * 131072;

// Whether a document of this many bytes fits the host.
inline bool fitsDocument(int64_t bytes) { return bytes >= 0 && bytes <= kLargestDocument; }

// The bytes that seconds of audio take in this format: Trunc(rate x seconds, in extended precision) whole frames.
int64_t bytesForSeconds(const TWaveFormatRecord& format, double seconds);

// Fills count bytes (whole frames) lying offset bytes after the start of the inserted range; false: the user stopped.
using RangeFiller = std::function<bool(uint8_t* bytes, uint32_t count, uint32_t offset)>;

struct InsertRequest {
    uint32_t at = 0;     // where the range goes, whole frames, at most the data length
    uint32_t length = 0; // whole frames, more than 0
    std::string undoCaption;
    RangeFiller fill;
};

struct LengthChangeResult {
    int32_t result = prFailed;
    std::string failure; // a text for the user, or empty
};

LengthChangeResult insertRange(EffectLink& link, const InsertRequest& request);

struct DeleteRequest {
    std::vector<TSilenceSegment> segments; // from the selection start, ascending, inside the selection
    std::string undoCaption;
    std::string progressCaption; // shown while the data moves
};

// Deletes the stretches from the document's selection, which shrinks by their sum; the view end follows a shorter
// document. The host is told the new data, selection and view.
LengthChangeResult deleteSegments(EffectLink& link, const DeleteRequest& request);

// Whether a document that an effect adds data to is one it can work on: PCM of 8 or 16 bits in one or two channels,
// a selection of whole frames inside the data, and a block (memory; none for no data) or window (data file) that
// holds what it claims to.
bool isSoundFormatAndRegion(const TWaveObjectInfoAndData& document);

// The document's data (memory: its block) told to the host (hsNotifyWaveMemoryChange).
bool notifyMemoryChange(const sdk::HostLink& host, const TWaveObjectInfoAndData& document);
// The document's region, view and format told to the host (hsNotifyWaveRegionAndFormat).
bool notifyRegionAndView(const sdk::HostLink& host, TWaveObjectInfoAndData& document);

} // namespace velmor::filters
