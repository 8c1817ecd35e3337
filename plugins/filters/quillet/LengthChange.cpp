/*
 * Grows or shrinks the document's data. insertRange opens frame-aligned room and has the request's
 * fill callback write it; deleteSegments removes ascending segments of the selection. Each picks
 * the memory path or the file path by InMemory. The memory path reallocates the host's block and
 * reports every change with notifyMemoryChange. The file path builds a complete new data file in
 * the host's temporary folder and hands it over with switchDataFile. Undo items are saved before
 * bytes are moved or the file is switched; redo items come only after success, and only when an
 * undo item was recorded.
 */
#include "LengthChange.h"

#include "File.h"
#include "HostBlocks.h"
#include "SelectionWalker.h"
#include "WaveFormatRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace velmor::filters {

namespace {

using platform::File;

constexpr const char* kOpenFailed = "临时文件打开失败!";
constexpr const char* kReadWriteFailed = "临时文件读写失败!";

// A new data file from the host's temporary folder, removed again unless the document took it.
class NewDataFile {
public:
    // An empty name afterwards means no usable file, and made() reports it.
    explicit NewDataFile(const sdk::HostLink& host) {
        TGetTempFileNameRecord rec{};
        rec.Prefix = "QZ_";
        rec.Count = 5;
        rec.Extension = "TMP";
        if (host.call(hsGetTempFileName, rec) == 0) name_ = rec.FileName.str();
        // The host made the file (exclusively); it is opened, never created here.
        if (!name_.empty() && !file.open(name_, File::Mode::ReadWrite)) drop();
    }
    // Removes the file unless taken() cleared the name, so each early return in the insert and
    // delete paths deletes the half-written file.
    ~NewDataFile() { drop(); }
    NewDataFile(const NewDataFile&) = delete;
    NewDataFile& operator=(const NewDataFile&) = delete;

    bool made() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    void taken() {
        file.close();
        name_.clear();
    }

    File file;

private:
    void drop() {
        file.close();
        if (!name_.empty()) platform::RemoveFile(name_);
        name_.clear();
    }
    std::string name_;
};

// Two seconds of audio in whole frames: the piece the data file is copied in.
uint32_t pieceSize(const TWaveFormatRecord& f) {
    // A BlockAlign of 0 is treated as 1, which keeps the divisions below defined.
    const uint32_t frame = std::max<uint32_t>(f.BlockAlign, 1);
    // Example: AvgBytesPerSec 176400, frame 4 gives 352800; the clamp keeps the result between one
    // frame and 16 MiB.
    const uint64_t twoSeconds = uint64_t(f.AvgBytesPerSec) * 2 / frame * frame;
    return uint32_t(std::clamp<uint64_t>(twoSeconds, frame, 1u << 24));
}

bool copyBytes(const File& from, int64_t source, File& to, int64_t dest, int64_t count, uint8_t* buffer,
               uint32_t piece) {
    // A count of 0 copies nothing and succeeds; piece is at least one frame, so the loop always
    // advances.
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, piece);
        if (!from.readAt(source, buffer, n) || !to.writeAt(dest, buffer, n)) return false;
        source += n;
        dest += n;
        count -= n;
    }
    return true;
}

// The document now lives in the new file: the host takes it and lets the old one go, then the window is read
// again, since the host's buffer still shows the old file.
bool switchDataFile(EffectLink& link, NewDataFile& file, uint32_t length) {
    const sdk::HostLink& host = link.host();
    TWaveObjectInfoAndData& d = link.document();
    TNotifyWaveDataChangeRecord rec{};
    rec.WaveIndex = d.WaveIndex;
    rec.DataLength = length;
    rec.DataFileName = file.name();
    rec.Data = d.Data;
    rec.BufferSize = d.BufferSize;
    rec.InMemory = 0;
    // d changes only after the host accepts, so a refusal leaves the document on the old file, and
    // NewDataFile removes the new one.
    if (host.call(hsNotifyWaveDataChange, rec) != 0) return false;
    d.DataLength = length;
    d.DataFileName = file.name();
    file.taken();
    (void)link.ReadBlock(0);
    return true;
}

// A null text gives an empty message.
LengthChangeResult failed(const char* text = nullptr) { return {prFailed, text ? text : ""}; }

LengthChangeResult insertInMemory(EffectLink& link, const InsertRequest& r) {
    const sdk::HostLink& host = link.host();
    TWaveObjectInfoAndData& d = link.document();
    const uint32_t oldLength = d.DataLength;
    const uint32_t newLength = oldLength + r.length;
    void* block = d.Data;
    // A refused call and a null block both fail; d.Data is not updated in either case.
    if (host.call(hsReallocMem, block, int32_t(newLength)) != 0 || !block) return failed();
    // The block may have moved: the host hears of it at once, with the data it holds so far.
    d.Data = block;
    d.BufferSize = newLength;
    if (!notifyMemoryChange(host, d)) return failed();
    if (!link.SaveUndo(umRangeRedo, r.at, r.length, r.undoCaption)) return failed();

    auto* data = static_cast<uint8_t*>(block);
    // memmove because the ranges overlap; example: oldLength 1000, at 400, length 200 moves bytes
    // 400..999 to 600..1199.
    std::memmove(data + r.at + r.length, data + r.at, oldLength - r.at);
    d.DataLength = newLength;
    // Silence first: a stop may come in the middle of a piece, and whatever the filler has not reached yet must
    // be neither a stale copy of the moved data nor the grown block's uninitialised bytes.
    std::memset(data + r.at, d.Format.BitsPerSample == 8 ? 128 : 0, r.length);
    const uint32_t frame = std::max<uint32_t>(d.Format.BlockAlign, 1);
    // Half the two-second piece in whole frames, never below one frame; example: 352800 gives
    // 176400.
    const uint32_t piece = std::max(pieceSize(d.Format) / 2 / frame * frame, frame);
    bool stopped = false;
    for (uint32_t done = 0; done < r.length && !stopped;) {
        const uint32_t n = std::min(piece, r.length - done);
        // fill gets the destination, the byte count and the offset done so far; false asks to
        // stop, and the loop ends after this piece.
        stopped = !r.fill(data + r.at + done, n, done);
        done += n;
    }
    // With an undo item, a stop gives prAborted so the host takes it back. Without one it falls
    // through to prOK, keeping the filled part and silence.
    if (stopped && link.undoRecorded()) {
        (void)notifyMemoryChange(host, d);
        return {prAborted, {}};
    }
    if (!notifyMemoryChange(host, d)) return failed();
    if (link.undoRecorded()) (void)link.SaveRedo(umRangeUndo, r.at, r.length, r.undoCaption);
    return {prOK, {}};
}

// Builds the new file as the head [0, at), the filled bytes, then the old tail shifted by length;
// the document is untouched until switchDataFile.
LengthChangeResult insertInFile(EffectLink& link, const InsertRequest& r) {
    const sdk::HostLink& host = link.host();
    TWaveObjectInfoAndData& d = link.document();
    const uint32_t oldLength = d.DataLength;
    const uint32_t newLength = oldLength + r.length;
    File old;
    if (!old.open(d.DataFileName.str(), File::Mode::Read)) return failed(kOpenFailed);
    HostBlocks blocks(host, d.WaveIndex);
    const uint32_t piece = pieceSize(d.Format);
    WorkBuffer buffer(blocks, piece);
    if (!buffer.data()) return failed();
    NewDataFile file(host);
    if (!file.made()) return failed();

    if (!copyBytes(old, 0, file.file, 0, r.at, buffer.data(), piece)) return failed(kReadWriteFailed);
    for (uint32_t done = 0; done < r.length;) {
        const uint32_t n = std::min(piece, r.length - done);
        // Nothing has changed yet: a stop leaves the document as it was.
        if (!r.fill(buffer.data(), n, done)) return {prCancelled, {}};
        if (!file.file.writeAt(int64_t(r.at) + done, buffer.data(), n)) return failed(kReadWriteFailed);
        done += n;
    }
    // The size check confirms that the new file holds exactly newLength bytes before the host is
    // asked to take it.
    if (!copyBytes(old, r.at, file.file, int64_t(r.at) + r.length, oldLength - r.at, buffer.data(), piece) ||
        file.file.size() != newLength)
        return failed(kReadWriteFailed);
    old.close();

    // Only after the new file is complete; any earlier failure leaves neither an undo item nor a
    // changed document.
    if (!link.SaveUndo(umRangeRedo, r.at, r.length, r.undoCaption)) return failed();
    if (!switchDataFile(link, file, newLength)) return failed();
    if (link.undoRecorded()) (void)link.SaveRedo(umRangeUndo, r.at, r.length, r.undoCaption);
    return {prOK, {}};
}

// The kept stretches of the data, in order: [from, to) byte ranges of the old data.
std::vector<std::pair<int64_t, int64_t>> keptStretches(const TWaveObjectInfoAndData& d,
                                                       const std::vector<TSilenceSegment>& segments) {
    // Example: SelStart 100, segments {10,20} and {50,5}, DataLength 1000 give [0,110), [130,150),
    // [155,1000).
    std::vector<std::pair<int64_t, int64_t>> kept;
    const int64_t s = d.Region.SelStart;
    int64_t from = 0;
    for (const TSilenceSegment& seg : segments) {
        kept.emplace_back(from, s + seg.Start);
        from = s + seg.Start + seg.Length;
    }
    kept.emplace_back(from, int64_t(d.DataLength));
    return kept;
}

// The deletion's progress: segment i of n at Round(i / (n - 1) x 100); one segment shows 0.
int32_t deletionPercent(size_t i, size_t n) { return sdk::percentOf(int64_t(i), int64_t(n) - 1, 0); }

void shrinkRegion(TWaveObjectInfoAndData& d, int64_t total) {
    // Every deleted byte lies inside the selection, so the selection shrinks by total and keeps
    // its start.
    d.Region.SelLength = uint32_t(d.Region.SelLength - total);
    d.Region.SelEnd = d.Region.SelStart + d.Region.SelLength;
    if (d.View.ViewEnd > d.DataLength) {
        d.View.ViewEnd = d.DataLength;
        // The min makes a ViewStart past the new end give a length of 0.
        d.View.ViewLength = d.View.ViewEnd - std::min(d.View.ViewStart, d.View.ViewEnd);
    }
}

LengthChangeResult deleteInMemory(EffectLink& link, const DeleteRequest& r, int64_t total) {
    const sdk::HostLink& host = link.host();
    TWaveObjectInfoAndData& d = link.document();
    const TWaveRegionRecord before = d.Region;
    // The undo range is the selection as it will be after the deletion.
    if (!link.SaveUndo(umRangeReplace, before.SelStart, uint32_t(before.SelLength - total), r.undoCaption))
        return failed();
    link.progress().show(r.progressCaption);
    auto* data = static_cast<uint8_t*>(d.Data);
    const auto kept = keptStretches(d, r.segments);
    // The first kept stretch already sits at offset 0, so writing starts at its end.
    int64_t write = kept.front().second;
    for (size_t i = 1; i < kept.size(); ++i) {
        link.progress().setPosition(deletionPercent(i - 1, r.segments.size()));
        const auto [from, to] = kept[i];
        std::memmove(data + write, data + from, size_t(to - from));
        write += to - from;
    }
    link.progress().hide();
    const auto newLength = uint32_t(d.DataLength - total);
    // A total of 0 deletes nothing, and a new length of 0 skips the realloc.
    if (total > 0 && newLength > 0) {
        // A refused shrink keeps the larger block, which holds the data all the same.
        void* block = d.Data;
        if (host.call(hsReallocMem, block, int32_t(newLength)) == 0 && block) {
            d.Data = block;
            d.BufferSize = newLength;
        }
    }
    d.DataLength = newLength;
    shrinkRegion(d, total);
    if (!notifyMemoryChange(host, d) || !notifyRegionAndView(host, d)) return failed();
    if (link.undoRecorded()) (void)link.SaveRedo(umRangeReplace, before.SelStart, before.SelLength, r.undoCaption);
    return {prOK, {}};
}

LengthChangeResult deleteInFile(EffectLink& link, const DeleteRequest& r, int64_t total) {
    const sdk::HostLink& host = link.host();
    TWaveObjectInfoAndData& d = link.document();
    const TWaveRegionRecord before = d.Region;
    const auto newLength = uint32_t(d.DataLength - total);
    std::optional<NewDataFile> file;
    // With nothing to delete, no new file is made and only the region and undo items are handled.
    if (total > 0) {
        File old;
        if (!old.open(d.DataFileName.str(), File::Mode::Read)) return failed(kOpenFailed);
        HostBlocks blocks(host, d.WaveIndex);
        const uint32_t piece = pieceSize(d.Format);
        WorkBuffer buffer(blocks, piece);
        if (!buffer.data()) return failed();
        file.emplace(host);
        if (!file->made()) return failed();
        link.progress().show(r.progressCaption);
        const auto kept = keptStretches(d, r.segments);
        int64_t write = 0;
        bool written = true;
        for (size_t i = 0; i < kept.size() && written; ++i) {
            if (i > 0) link.progress().setPosition(deletionPercent(i - 1, r.segments.size()));
            const auto [from, to] = kept[i];
            // Stretches are copied back to back, so write ends at newLength when every copy
            // succeeds.
            written = copyBytes(old, from, file->file, write, to - from, buffer.data(), piece);
            write += to - from;
        }
        link.progress().hide();
        if (!written || file->file.size() != newLength) return failed(kReadWriteFailed);
    }
    if (!link.SaveUndo(umRangeReplace, before.SelStart, uint32_t(before.SelLength - total), r.undoCaption))
        return failed();
    // file is empty when total is 0, and the old data file stays.
    if (file && !switchDataFile(link, *file, newLength)) return failed();
    shrinkRegion(d, total);
    if (!notifyRegionAndView(host, d)) return failed();
    if (link.undoRecorded()) (void)link.SaveRedo(umRangeReplace, before.SelStart, before.SelLength, r.undoCaption);
    return {prOK, {}};
}

} // namespace

bool notifyMemoryChange(const sdk::HostLink& host, const TWaveObjectInfoAndData& d) {
    // The record carries the current length, block and buffer size, so it must be sent after d has
    // been updated.
    TNotifyWaveMemoryChangeRecord rec{d.WaveIndex, d.DataLength, d.Data, d.BufferSize, 0, {}};
    return host.call(hsNotifyWaveMemoryChange, rec) == 0;
}

bool notifyRegionAndView(const sdk::HostLink& host, TWaveObjectInfoAndData& d) {
    TNotifyWaveRegionAndFormatRecord rec{d.WaveIndex, 0, &d.Region, &d.View, &d.Format};
    return host.call(hsNotifyWaveRegionAndFormat, rec) == 0;
}

int64_t bytesForSeconds(const TWaveFormatRecord& format, double seconds) {
    // Example: 44100 Hz, 0.5 s and frame 4 give 22050 frames, or 88200 bytes; partial frames are
    // dropped.
    const long double frames = std::trunc(static_cast<long double>(format.SamplesPerSec) * seconds);
    return int64_t(frames) * format.BlockAlign;
}

bool isSoundFormatAndRegion(const TWaveObjectInfoAndData& d) {
    // An empty in-memory document passes when its layout is PCM and its selection is empty at 0.
    if (d.DataLength > 0 || !d.InMemory) return isSoundDescription(d);
    return IsPcmLayout(d.Format) && d.Region.SelStart == 0 && d.Region.SelLength == 0;
}

LengthChangeResult insertRange(EffectLink& link, const InsertRequest& r) {
    const TWaveObjectInfoAndData& d = link.document();
    const uint32_t frame = d.Format.BlockAlign;
    // at may equal DataLength, which appends; both at and length must be whole frames, and the
    // grown length must fit.
    if (frame == 0 || r.length == 0 || r.at > d.DataLength || r.at % frame != 0 || r.length % frame != 0 ||
        !fitsDocument(int64_t(d.DataLength) + r.length) || !r.fill)
        return failed();
    return d.InMemory ? insertInMemory(link, r) : insertInFile(link, r);
}

LengthChangeResult deleteSegments(EffectLink& link, const DeleteRequest& r) {
    const TWaveObjectInfoAndData& d = link.document();
    int64_t total = 0;
    int64_t end = 0;
    for (const TSilenceSegment& s : r.segments) {
        // Ascending, apart and inside the selection, or nothing is deleted.
        if (s.Start < end || s.Length <= 0 || s.Start + s.Length > d.Region.SelLength) return failed();
        end = s.Start + s.Length;
        total += s.Length;
    }
    return d.InMemory ? deleteInMemory(link, r, total) : deleteInFile(link, r, total);
}

} // namespace velmor::filters
