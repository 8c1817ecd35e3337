/*
 * makeEdit turns one DocState into the next and builds the undo and redo streams of that change
 * with the stream builders. recordEdit hands both streams to a TUndoRedoManager through writeSide,
 * cut into random pieces. A StreamApplier fed the UndoChunk pieces of a stream rebuilds a DocState
 * that can be compared with the expected one through operator==. The generator passed in drives
 * every random choice, so one seed always gives the same edits. The builders check each layout
 * against the header sizes that headerSizeOf and StreamApplier use to read it back.
 */
#pragma once
// Helpers of the undo store tests: a folder per test, stream builders for every undo mode, a byte model of a
// document and a consumer that applies replayed streams to it, and a generator of random edits that records each
// edit's undo and redo sides as the editing commands and plug-ins do.

#include "ScopedEnvironment.h"
#include "TUndoRedoManager.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "VelmorPlugInCommon.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace velmor::undotest {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Each byte is the low 8 bits of one generator draw, so the same seed gives the same bytes; n of 0
// gives an empty vector.
inline Bytes randomBytes(size_t n, std::mt19937& gen) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<unsigned char>(gen());
    return b;
}

using velmor::test::readBytes;
using velmor::test::writeBytes;

// Reads the whole file, flips bit 0x40 of one byte and writes the file back. at() throws
// std::out_of_range when the offset lies at or past the end, and a negative offset becomes a huge
// size_t that throws too.
inline void flipByte(const fs::path& p, int64_t offset) {
    Bytes b = readBytes(p);
    b.at(size_t(offset)) ^= 0x40;
    writeBytes(p, b);
}

// A folder of its own for each test, removed afterwards; the default temporary folder lies inside it too.
class TestFolder : public ::testing::Test {
protected:
    // tmp() hands out dir/tmp, so it must exist first. XDG_CACHE_HOME is pointed at dir/cache, so
    // code that honours it writes under the test folder.
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        environment.set("XDG_CACHE_HOME", (dir / "cache").string());
    }
    std::string tmp() const { return (dir / "tmp").string(); }

    // Must stay declared before dir: members are initialised in declaration order, and dir reads
    // folder.path().
    velmor::test::TestFolder folder{"undo"};
    const fs::path dir = folder.path();
    velmor::test::ScopedEnvironment environment;
};

// ---- a document as the streams see it

struct DocState {
    Bytes data;
    TWaveFormatRecord format{};
    TWaveRegionRecord region{};
    TWaveViewRecord view{};

    // The three records are compared byte by byte with memcmp, so every byte must match, the
    // ViewData pointer included; data compares by length and content.
    bool operator==(const DocState& o) const {
        return data == o.data && std::memcmp(&format, &o.format, sizeof format) == 0 &&
               std::memcmp(&region, &o.region, sizeof region) == 0 && std::memcmp(&view, &o.view, sizeof view) == 0;
    }
};

// start must not exceed end, or SelLength wraps around as unsigned. Selecting (0 or 1) and
// Reserved7 (0..99) are random, so a restored record only compares equal when every field came
// through the stream.
inline TWaveRegionRecord regionOf(uint32_t start, uint32_t end, std::mt19937& gen) {
    TWaveRegionRecord r{};
    r.SelStart = start;
    r.SelEnd = end;
    r.SelLength = end - start;
    r.Selecting = int32_t(gen() % 2);
    r.SelAnchor = start;
    r.Reserved7 = int32_t(gen() % 100);
    return r;
}

// ViewStart falls in [0, dataLength) and ViewEnd is the length itself; an empty document gives a
// zero view without taking a modulo by zero. E.g. length 100 and a draw of 250 give ViewStart 50
// and ViewLength 50.
inline TWaveViewRecord viewOf(size_t dataLength, std::mt19937& gen) {
    TWaveViewRecord v{};
    v.VerticalRange = double(gen() % 32768);
    v.ViewStart = dataLength ? uint32_t(gen() % dataLength) : 0;
    v.ViewEnd = uint32_t(dataLength);
    v.ViewLength = v.ViewEnd - v.ViewStart;
    v.ViewData = nullptr; // never stored: the host recomputes it
    v.PositionLeft = int32_t(gen() % 500);
    v.VerticalOffset = int32_t(gen() % 7);
    return v;
}

// The braces fill the record by position: rate, channels, bits, rate times the block alignment,
// then the alignment. E.g. 22050 Hz, 1 channel and 8 bits give alignment 1 and 22050; 44100, 2 and
// 16 give 4 and 176400.
inline TWaveFormatRecord formatOf(uint32_t rate, uint32_t channels, uint32_t bits) {
    const uint32_t align = channels * bits / 8;
    return {rate, channels, bits, rate * align, align};
}

// ---- streams of one side

template <typename T> void append(Bytes& out, const T& value) {
    // Copies the object's raw bytes in host order; T must be trivially copyable for
    // StreamApplier::field to read it back with memcpy.
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// A format stream is the format record alone, with no data after it.
inline Bytes formatStream(const TWaveFormatRecord& format) {
    Bytes s;
    append(s, format);
    EXPECT_EQ(int64_t(s.size()), kUndoFormatSize);
    return s;
}

// Holds the region to restore, the view, the region the data replaces, then the replacing bytes;
// the three records make up kUndoRangeHeaderSize.
inline Bytes rangeStream(const TWaveRegionRecord& restore, const TWaveViewRecord& view,
                         const TWaveRegionRecord& replace, const Bytes& data) {
    Bytes s;
    append(s, restore);
    append(s, view);
    append(s, replace);
    EXPECT_EQ(int64_t(s.size()), kUndoRangeHeaderSize);
    s.insert(s.end(), data.begin(), data.end());
    return s;
}

// Starts with the same two records as a range stream, then a region-sized gap and the format. That
// puts the format at kUndoRangeHeaderSize, where StreamApplier::startData looks for it, and the
// document's whole data follows.
inline Bytes formatAndDataStream(const TWaveRegionRecord& restore, const TWaveViewRecord& view,
                                 const TWaveFormatRecord& format, const Bytes& data) {
    Bytes s;
    append(s, restore);
    append(s, view);
    s.resize(s.size() + sizeof(TWaveRegionRecord), 0xEE); // not read
    append(s, format);
    EXPECT_EQ(int64_t(s.size()), kUndoFormatAndDataHeaderSize);
    s.insert(s.end(), data.begin(), data.end());
    return s;
}

// Every mode other than umFormat and umFormatAndData takes the range header, umInPlace included.
inline int64_t headerSizeOf(int32_t mode) {
    switch (mode) {
    case umFormat:
        return kUndoFormatSize;
    case umFormatAndData:
        return kUndoFormatAndDataHeaderSize;
    default:
        return kUndoRangeHeaderSize;
    }
}

// Applies a replayed stream to a document chunk by chunk, never holding more than the header: the header may
// arrive split over chunks, the data is applied as it comes. Refuses what does not fit the document.
class StreamApplier {
public:
    explicit StreamApplier(DocState& doc) : doc_(doc) {}

    // Chunks must arrive in stream order with no gaps or repeats: each must start exactly at the
    // bytes consumed so far and be nonempty. Header bytes are collected one at a time until the
    // mode's header is whole, startData runs once, and the rest of the chunk is applied as data.
    // E.g. a 10-byte chunk when 3 header bytes are missing puts 3 into the header and applies 7.
    // chunks counts every call, refused ones included.
    bool operator()(const velmor::UndoChunk& c) {
        ++chunks;
        if (c.StreamOffset != consumed_ || c.Size <= 0) return false;
        const unsigned char* p = c.Data;
        int64_t left = c.Size;
        const auto headerSize = size_t(headerSizeOf(c.Mode));
        while (left > 0 && header_.size() < headerSize) {
            header_.push_back(*p++);
            --left;
            // startData fires once, on the byte that completes the header; later calls skip this
            // loop.
            if (header_.size() == headerSize && !startData(c.Mode, c.TotalSize - int64_t(headerSize))) return false;
        }
        if (left > 0 && !applyData(c.Mode, p, left)) return false;
        consumed_ += c.Size;
        // Region and view (or the format alone) are taken only once the last byte has arrived, so
        // a stream cut short leaves them as they were even though range data may already have
        // changed.
        if (consumed_ == c.TotalSize) finish(c.Mode);
        return true;
    }

    int chunks = 0;

private:
    // Reads a record at a byte offset of the collected header; called only once the header is
    // complete.
    template <typename T> T field(size_t offset) const {
        T v;
        std::memcpy(&v, header_.data() + offset, sizeof v);
        return v;
    }

    // umFormat must carry no data. umFormatAndData takes the format from after the range-sized
    // prefix and empties the document for the data to refill. Range modes read the third record as
    // the span to replace and refuse one that is reversed or runs past the document. umInPlace
    // keeps the span and demands exactly its length in data; the other modes erase the span here
    // and insert the data at SelStart as it comes.
    bool startData(int32_t mode, int64_t dataSize) {
        switch (mode) {
        case umFormat:
            return dataSize == 0;
        case umFormatAndData:
            doc_.format = field<TWaveFormatRecord>(kUndoRangeHeaderSize);
            doc_.data.clear();
            return true;
        default: {
            replace_ = field<TWaveRegionRecord>(sizeof(TWaveRegionRecord) + sizeof(TWaveViewRecord));
            if (replace_.SelStart > replace_.SelEnd || replace_.SelEnd > doc_.data.size()) return false;
            if (mode == umInPlace) return dataSize == int64_t(replace_.SelEnd - replace_.SelStart);
            // E.g. 10 bytes with span [2, 5) and 4 bytes of data: erasing leaves 7, and inserting
            // at 2 gives 11.
            doc_.data.erase(doc_.data.begin() + replace_.SelStart, doc_.data.begin() + replace_.SelEnd);
            return true;
        }
        }
    }

    // written_ counts the data bytes applied so far, so each chunk lands right after the one
    // before: appended at the end, copied over the span, or inserted at SelStart + written_.
    bool applyData(int32_t mode, const unsigned char* p, int64_t n) {
        switch (mode) {
        case umFormat:
            return false;
        case umFormatAndData:
            doc_.data.insert(doc_.data.end(), p, p + n);
            break;
        case umInPlace:
            std::memcpy(doc_.data.data() + replace_.SelStart + written_, p, size_t(n));
            break;
        default:
            doc_.data.insert(doc_.data.begin() + replace_.SelStart + written_, p, p + n);
            break;
        }
        written_ += n;
        return true;
    }

    // For umFormat the whole stream is the format; every other mode restores the first region and
    // the view that follows it.
    void finish(int32_t mode) {
        if (mode == umFormat) {
            doc_.format = field<TWaveFormatRecord>(0);
            return;
        }
        doc_.region = field<TWaveRegionRecord>(0);
        doc_.view = field<TWaveViewRecord>(sizeof(TWaveRegionRecord));
    }

    DocState& doc_;
    // Never holds more than one header; it and the counters are never reset, so one applier takes
    // a single stream.
    Bytes header_;
    TWaveRegionRecord replace_{};
    int64_t consumed_ = 0;
    int64_t written_ = 0;
};

// ---- random edits

enum class EditKind { Format, FormatAndData, InPlace, Range, RangeReplace, Mixed };

// One change: applying undo to after gives back the state it came from, and applying redo to that
// state gives after, each side with its own mode.
struct Edit {
    int32_t undoMode = 0, redoMode = 0;
    Bytes undo, redo;
    DocState after;
};

// Copies before into after and changes it according to kind; Mixed draws one of the other five.
// maxBytes must be nonzero, because FormatAndData uses it as a modulus.
inline Edit makeEdit(const DocState& before, EditKind kind, std::mt19937& gen, size_t maxBytes) {
    if (kind == EditKind::Mixed) kind = EditKind(gen() % 5);
    Edit e;
    e.after = before;
    DocState& a = e.after;
    const size_t len = before.data.size();
    switch (kind) {
    case EditKind::Format:
        // Rate 8000..47999, 1 or 2 channels, 8 or 16 bits; the data stays as it is.
        a.format = formatOf(8000 + uint32_t(gen() % 40000), 1 + gen() % 2, gen() % 2 ? 8 : 16);
        e.undoMode = e.redoMode = umFormat;
        e.undo = formatStream(before.format);
        e.redo = formatStream(a.format);
        break;
    case EditKind::FormatAndData:
        a.format = formatOf(8000 + uint32_t(gen() % 40000), 1 + gen() % 2, gen() % 2 ? 8 : 16);
        // Replaces the whole document with fewer than maxBytes new bytes and selects all of them.
        a.data = randomBytes(gen() % maxBytes, gen);
        a.region = regionOf(0, uint32_t(a.data.size()), gen);
        a.view = viewOf(a.data.size(), gen);
        e.undoMode = e.redoMode = umFormatAndData;
        e.undo = formatAndDataStream(before.region, before.view, before.format, before.data);
        e.redo = formatAndDataStream(a.region, a.view, a.format, a.data);
        break;
    case EditKind::InPlace: {
        // s lies in [0, len) and n in [0, len - s], so the overwritten span stays inside the data;
        // e.g. len 10 and s 7 allow n of 0..3. An empty document gives an empty span. Both sides
        // share the span, since overwriting keeps the length.
        const size_t s = len ? gen() % len : 0;
        const size_t n = len ? gen() % (len - s + 1) : 0;
        const Bytes fresh = randomBytes(n, gen);
        std::copy(fresh.begin(), fresh.end(), a.data.begin() + long(s));
        a.region = regionOf(uint32_t(s), uint32_t(s + n), gen);
        a.view = viewOf(len, gen);
        const TWaveRegionRecord range = regionOf(uint32_t(s), uint32_t(s + n), gen);
        e.undoMode = e.redoMode = umInPlace;
        e.undo = rangeStream(before.region, before.view, range,
                             Bytes(before.data.begin() + long(s), before.data.begin() + long(s + n)));
        e.redo = rangeStream(a.region, a.view, range, fresh);
        break;
    }
    case EditKind::Range:
    case EditKind::RangeReplace:
    default: {
        // Picks a span [s, end) with 0 <= s <= end <= len and up to maxBytes / 4 new bytes. Redo
        // erases [s, end) and inserts the new bytes; undo erases their span [s, s + fresh) and
        // puts the old bytes back. E.g. len 10, span [3, 6) and 5 new bytes: redo leaves 12 bytes,
        // and undo erases [3, 8) and inserts 3, back to 10.
        const size_t s = len ? gen() % (len + 1) : 0;
        const size_t end = s + (len - s ? gen() % (len - s + 1) : 0);
        const Bytes fresh = randomBytes(gen() % (maxBytes / 4 + 1), gen);
        const Bytes old(before.data.begin() + long(s), before.data.begin() + long(end));
        a.data.erase(a.data.begin() + long(s), a.data.begin() + long(end));
        a.data.insert(a.data.begin() + long(s), fresh.begin(), fresh.end());
        a.region = regionOf(uint32_t(s), uint32_t(s + fresh.size()), gen);
        a.view = viewOf(a.data.size(), gen);
        const bool replace = kind == EditKind::RangeReplace;
        // A plain range edit records distinct undo and redo modes; RangeReplace uses one mode for
        // both sides.
        e.undoMode = replace ? umRangeReplace : umRangeUndo;
        e.redoMode = replace ? umRangeReplace : umRangeRedo;
        e.undo = rangeStream(before.region, before.view, regionOf(uint32_t(s), uint32_t(s + fresh.size()), gen), old);
        e.redo = rangeStream(a.region, a.view, regionOf(uint32_t(s), uint32_t(end), gen), fresh);
        break;
    }
    }
    return e;
}

// Writes one side the way callers do: a first piece with the begin call, the rest in appends of random size.
template <typename Begin, typename Append>
bool writeSide(const Bytes& stream, std::mt19937& gen, Begin&& begin, Append&& append) {
    // The first piece is 0..total bytes, so a side may arrive whole in the begin call or with
    // nothing in it; the rest goes in appends of 1..3000 bytes. begin learns the full size up
    // front, and the first refusal ends the side.
    const auto total = int64_t(stream.size());
    int64_t first = std::min<int64_t>(total, int64_t(gen() % (stream.size() + 1)));
    if (!begin(stream.data(), total, first)) return false;
    for (int64_t at = first; at < total;) {
        const int64_t n = std::min<int64_t>(total - at, 1 + int64_t(gen() % 3000));
        if (!append(stream.data() + at, n)) return false;
        at += n;
    }
    return true;
}

// The undo side is written completely before the redo side begins, and && skips the redo side once
// the undo side is refused. Only the undo begin carries the caption.
inline bool recordEdit(velmor::TUndoRedoManager& m, int32_t doc, const Edit& e, const std::string& caption,
                       std::mt19937& gen) {
    return writeSide(
               e.undo, gen,
               [&](const void* d, int64_t t, int64_t s) { return m.BeginUndoEntry(doc, e.undoMode, caption, d, t, s); },
               [&](const void* d, int64_t n) { return m.AppendUndoData(doc, d, n); }) &&
           writeSide(
               e.redo, gen,
               [&](const void* d, int64_t t, int64_t s) { return m.BeginRedoEntry(doc, e.redoMode, d, t, s); },
               [&](const void* d, int64_t n) { return m.AppendRedoData(doc, d, n); });
}

// A 22050 Hz, mono, 8-bit document of the given size, with an empty selection at 0.
inline DocState initialDoc(std::mt19937& gen, size_t bytes) {
    DocState d;
    d.format = formatOf(22050, 1, 8);
    d.data = randomBytes(bytes, gen);
    d.region = regionOf(0, 0, gen);
    d.view = viewOf(d.data.size(), gen);
    return d;
}

} // namespace velmor::undotest
