/*
 * Hands out a document's bytes and frames for reading without changing the document. read returns
 * a pointer into one of three places: the memory block, the document's own loaded window, or a
 * window this reader loads from the data file at a multiple of the window size. frame joins read's
 * pieces into one whole frame. peek copies a single frame without loading a window, and hands over
 * to frame only when the frame straddles the document's window. The open file and the reader's
 * window (base_, loaded_) persist between calls, so reads that move forward reuse one loaded
 * window.
 */
#include "WaveReader.h"

#include <algorithm>
#include <cstring>

namespace velmor {

// The result is clamped to the data's end: with FDataLength 1000, pos 990 and length 64, the
// result is 10. For a negative pos, a length of zero or less, or a pos at or past the end, the
// result is 0 and data is left untouched.
int64_t WaveReader::read(int64_t pos, int64_t length, const uint8_t*& data) {
    if (pos < 0 || length <= 0 || pos >= wave_.FDataLength) return 0;
    length = std::min(length, wave_.FDataLength - pos);
    if (wave_.FInMemory) {
        if (!wave_.FData) return 0;
        data = wave_.FData + pos;
        return length;
    }
    // A file-backed document without a window size gives nothing, and this also keeps the modulo
    // below from dividing by zero.
    const int64_t size = wave_.FBufferSize;
    if (size <= 0) return 0;
    // The document's window comes first because it may hold changes the file lacks. The result
    // stops at that window's end: with the window at 524288 of size 524288 and pos 1000000, at
    // most 48576 bytes are returned.
    if (wave_.FData && wave_.FWindowOffset >= 0 && pos >= wave_.FWindowOffset && pos < wave_.FWindowOffset + size) {
        data = wave_.FData + (pos - wave_.FWindowOffset);
        return std::min(length, wave_.FWindowOffset + size - pos);
    }
    // The reader's own window is reloaded aligned down to a multiple of the window size: pos
    // 600000 with size 524288 loads from 524288.
    if (base_ < 0 || pos < base_ || pos >= base_ + loaded_) {
        if (!load(pos - pos % size)) return 0;
    }
    // At the end of the file the loaded part can be shorter than a window, so the result is cut to
    // it.
    length = std::min(length, base_ + loaded_ - pos);
    // The part of this window that the document's own window covers is read from there.
    if (wave_.FData && wave_.FWindowOffset > pos) length = std::min(length, wave_.FWindowOffset - pos);
    data = buffer_.data() + (pos - base_);
    return length;
}

// A frame can lie across two windows, so the pieces read returns are appended at out + done until
// BlockAlign bytes are copied. A zero piece fails the whole frame.
bool WaveReader::frame(int64_t pos, uint8_t* out) {
    const int64_t n = wave_.FFormat.BlockAlign;
    if (n <= 0 || pos < 0 || pos + n > wave_.FDataLength) return false;
    int64_t done = 0;
    while (done < n) {
        const uint8_t* data = nullptr;
        const int64_t got = read(pos + done, n - done, data);
        if (got <= 0) return false;
        std::memcpy(out + done, data, size_t(got));
        done += got;
    }
    return true;
}

bool WaveReader::peek(int64_t pos, uint8_t* out) {
    const int64_t n = wave_.FFormat.BlockAlign;
    if (n <= 0 || pos < 0 || pos + n > wave_.FDataLength) return false;
    // True only when the whole frame lies in the memory block or inside the document's window.
    const bool inWindow = wave_.FData && (wave_.FInMemory || (wave_.FWindowOffset >= 0 && pos >= wave_.FWindowOffset &&
                                                              pos + n <= wave_.FWindowOffset + wave_.FBufferSize));
    if (inWindow) {
        std::memcpy(out, wave_.FData + (wave_.FInMemory ? pos : pos - wave_.FWindowOffset), size_t(n));
        return true;
    }
    if (wave_.FInMemory) return false;
    // The reader's own window is reused only if it already holds the whole frame; peek never loads
    // a new one.
    if (base_ >= 0 && pos >= base_ && pos + n <= base_ + loaded_) {
        std::memcpy(out, buffer_.data() + (pos - base_), size_t(n));
        return true;
    }
    if (!opened_) {
        if (!file_.open(wave_.FDataFileName, platform::File::Mode::Read)) return false;
        opened_ = true;
    }
    // A frame that straddles the document's window is left to the window-wise reader.
    if (wave_.FData && wave_.FWindowOffset >= 0 && pos < wave_.FWindowOffset + wave_.FBufferSize &&
        pos + n > wave_.FWindowOffset)
        return frame(pos, out);
    return file_.readAt(pos, out, n);
}

// The file is opened once, on first need. The bytes read are the window size or what is left of
// the file, whichever is smaller: a 600000-byte file at offset 524288 gives 75712. An offset at or
// past the file's end fails and keeps the previous base_ and loaded_.
bool WaveReader::load(int64_t offset) {
    if (!opened_) {
        if (!file_.open(wave_.FDataFileName, platform::File::Mode::Read)) return false;
        opened_ = true;
    }
    buffer_.resize(size_t(wave_.FBufferSize));
    const int64_t available = std::min<int64_t>(wave_.FBufferSize, wave_.FDataFileSize - offset);
    if (available <= 0 || !file_.readAt(offset, buffer_.data(), available)) return false;
    base_ = offset;
    loaded_ = available;
    return true;
}

} // namespace velmor
