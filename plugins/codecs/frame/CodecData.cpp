/*
 * Shared steps of the codec plug-ins for a document description, run between a decoder's output
 * and the host. AddInfoLines and TagsFromDocument go over kTagLists in both directions: on open
 * each field becomes a line in its list, and on save the first line of each list is read back
 * through TagValueOf. PlaceDecodedData takes the raw PCM file a decoder wrote, cuts it to whole
 * frames of the asked range, and puts it either into a host memory block or back into the data
 * file behind a loaded window. It then sets the data fields and resets region and view with
 * resetRegionAndView.
 */
#include "CodecData.h"

#include "File.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmor::codecs {

namespace {

// A document kept in its data file is seen through a window of this many frames.
constexpr int kWindowFramesShift = 19;

// The view covers all of the data again, and VerticalRange is the largest positive sample:
// 2^(bits-1)-1, so 32767 for 16 bits and 127 for 8 bits.
void resetRegionAndView(TWaveObjectInfoAndData& wave, const TWaveFormatRecord& format) {
    wave.Region = {};
    wave.View.ViewStart = 0;
    wave.View.ViewEnd = wave.DataLength;
    wave.View.ViewLength = wave.DataLength;
    wave.View.ViewData = wave.Data;
    wave.View.ViewWindowOffset = 0;
    wave.View.VerticalRange = std::ldexp(1.0, int(format.BitsPerSample) - 1) - 1;
    wave.View.VerticalOffset = 0;
}

} // namespace

// Both a missing FileInfoLists array and a null list inside it are skipped.
void AddInfoLines(TWaveObjectInfoAndData& wave, const std::string& prefix, const TTag& tag) {
    if (!wave.FileInfoLists) return;
    for (const TTagList& t : kTagLists)
        if (VTextList* list = wave.FileInfoLists[t.List]) list->add(prefix + t.Name + ": " + tag.*t.Field);
}

// "MP3 - Title: Abc " gives "Abc". A line with a matching prefix but no colon after it leaves the
// loop and comes back whole, as a line with no prefix does.
std::string TagValueOf(std::string_view line) {
    for (std::string_view prefix : {"MPC - ", "FLAC - ", "MP3 - "}) {
        if (line.substr(0, prefix.size()) != prefix) continue;
        const size_t colon = line.find(':', prefix.size());
        if (colon == std::string_view::npos) break;
        return std::string(Trimmed(line.substr(colon + 1)));
    }
    return std::string(line);
}

// taken[i] belongs to kTagLists[i]. A field stays false, with its old value, when its list is null
// or empty.
std::array<bool, kTagLists.size()> TagsFromDocument(const TWaveObjectInfoAndData& wave, TTag& tag) {
    std::array<bool, kTagLists.size()> taken{};
    if (!wave.FileInfoLists) return taken;
    for (size_t i = 0; i < kTagLists.size(); ++i) {
        const VTextList* list = wave.FileInfoLists[kTagLists[i].List];
        if (!list || list->Count == 0) continue;
        tag.*kTagLists[i].Field = TagValueOf(list->first());
        taken[i] = true;
    }
    return taken;
}

std::string FormatText(const TWaveFormatRecord& format) {
    return std::to_string(format.SamplesPerSec) + "Hz," + std::to_string(format.Channels) + " Channels," +
           std::to_string(format.BitsPerSample) + " Bits";
}

// Worked case, 44100 Hz stereo 16 bits: align 4, perSecond 176400, and BeginSecond 2 with
// EndSecond 5 gives start 352800 and end min(size, 882000).
int32_t PlaceDecodedData(const sdk::HostLink& host, TWaveObjectInfoAndData& wave, const TWaveFormatRecord& format,
                         const TDecodeRange& range, bool& dataFileKept) {
    dataFileKept = false;
    const int64_t align = format.BlockAlign;
    const int64_t perSecond = format.AvgBytesPerSec;
    // Both values divide or multiply the range below, so a zero or negative one ends with
    // prOpenFailed before the file is opened.
    if (align <= 0 || perSecond <= 0) return prOpenFailed;
    platform::File file;
    if (!file.open(wave.DataFileName.str(), platform::File::Mode::ReadWrite)) return prOpenFailed;
    const int64_t size = file.size();
    if (size < 0) return prOpenFailed;

    if (range.BeginSecond < 0 || (!range.ToEndOfFile && range.EndSecond < range.BeginSecond)) return prOpenFailed;
    const int64_t start = range.BeginSecond * perSecond;
    // A start equal to the size passes and gives an empty document.
    if (start > size) return prOpenFailed;
    int64_t end = range.ToEndOfFile ? size : std::min(size, range.EndSecond * perSecond);
    // With size 1000003, align 4 and start 0, the 3-byte partial frame is left out and length is
    // 1000000.
    const int64_t length = (end - start) - (end - start) % align;
    end = start + length;
    // More than the contract's sizes can describe is more than the host can hold.
    if (length > kMaxDecodedBytes) return prOutOfMemory;

    void* block = nullptr;
    // Below the threshold the range is read into one host block. For length 0 the read is skipped,
    // so only the allocation can fail.
    if (length < int64_t(wave.MemoryThreshold)) {
        if (!host.AllocateHostMemory(block, length)) return prOutOfMemory;
        if (length > 0 && !file.readAt(start, block, length)) {
            host.freeHostMemory(block);
            return prOpenFailed;
        }
        wave.InMemory = 1;
        wave.BufferSize = static_cast<uint32_t>(length);
    } else {
        // The window is align << 19 bytes, 2 MiB for 4-byte frames. Cutting the file at end first
        // drops what lies after the range.
        const int64_t window = align << kWindowFramesShift;
        if (!file.resize(end)) return prOpenFailed;
        if (!host.AllocateHostMemory(block, window)) return prOutOfMemory;
        auto* buffer = static_cast<unsigned char*>(block);
        bool ok = true;
        // Each window is read at start+done and written at done, below every byte still to be
        // read, so the forward copy overwrites nothing unread. When start is 0 the data already
        // sits at offset 0 and the copy is skipped.
        for (int64_t done = 0; ok && start > 0 && done < length;) {
            const int64_t n = std::min(window, length - done);
            ok = file.readAt(start + done, buffer, n) && file.writeAt(done, buffer, n);
            done += n;
        }
        // This drops the tail left behind by the move, so the file holds exactly the range.
        ok = ok && file.resize(length);
        // The view says the window at offset 0 is loaded, so it is.
        const int64_t first = std::min(window, length);
        // Bytes of the window past short data are filled with silence: 0x80 is the midpoint of
        // unsigned 8-bit samples, and 0 for wider ones.
        std::memset(buffer + first, format.BitsPerSample == 8 ? 0x80 : 0x00, static_cast<size_t>(window - first));
        ok = ok && (first == 0 || file.readAt(0, buffer, first));
        if (!ok) {
            host.freeHostMemory(block);
            return prOpenFailed;
        }
        wave.InMemory = 0;
        wave.BufferSize = static_cast<uint32_t>(window);
        dataFileKept = true;
    }
    // The document's fields change only on success, and every failure return comes before these
    // assignments.
    wave.Data = block;
    wave.DataLength = static_cast<uint32_t>(length);
    wave.Format = format;
    resetRegionAndView(wave, format);
    return prOK;
}

} // namespace velmor::codecs
