/*
 * Writes a recording's audio to disk: createPart or openTemporary opens a file and resets the
 * counters, append writes each buffer after the header and the data so far, and close trims to
 * whole frames and, for a named part, fills the header. A failed append sets failed_, which
 * refuses later appends until a new open.
 */
#include "RecordFile.h"

#include "NewFile.h"
#include "RecordRules.h"

namespace velmor::record {

platform::CreateResult RecordFile::createPart(const std::string& path) {
    const auto rc = platform::createNewFile(path, file_);
    if (rc != platform::CreateResult::Created) return rc;
    path_ = path;
    headerBytes_ = kWavHeaderBytes;
    data_ = 0;
    failed_ = false;
    // The header is reserved as zeros so data starts at byte 56; if that write fails, the new file
    // is removed instead of being left without a header.
    const char zeros[kWavHeaderBytes] = {};
    if (!file_.writeAt(0, zeros, kWavHeaderBytes)) {
        file_.close();
        platform::RemoveFile(path);
        return platform::CreateResult::Failed;
    }
    return rc;
}

bool RecordFile::openTemporary(const std::string& path) {
    if (!platform::openOwnFile(path, file_)) return false;
    path_ = path;
    headerBytes_ = 0;
    data_ = 0;
    failed_ = false;
    return file_.resize(0);
}

bool RecordFile::append(const char* data, uint32_t size) {
    if (failed_ || !file_.isOpen()) return false;
    if (!file_.writeAt(int64_t(headerBytes_ + data_), data, size)) {
        failed_ = true;
        return false;
    }
    data_ += size;
    return true;
}

bool RecordFile::close(const TWaveFormatRecord& format) {
    if (!file_.isOpen()) return !failed_;
    bool ok = !failed_;
    const int64_t size = file_.size();
    if (size < 0) {
        ok = false;
    } else {
        // A write cut short leaves part of a frame (or of the header) behind.
        const uint64_t data = size > int64_t(headerBytes_) ? uint64_t(size) - headerBytes_ : 0;
        // Example: header 56, file 8878 bytes, BlockAlign 4: data 8822, whole 8820, and the file
        // is cut to 8876.
        const uint64_t whole = format.BlockAlign ? data - data % format.BlockAlign : data;
        const uint64_t keep = headerBytes_ + whole;
        if (uint64_t(size) != keep && !file_.resize(int64_t(keep))) ok = false;
        if (headerBytes_) {
            const auto header = WavHeader(format, keep);
            // Two writes, as the header is laid out: the fixed part, then the sizes behind the format.
            if (!file_.writeAt(0, header.data(), 36) || !file_.writeAt(36, header.data() + 36, 20)) ok = false;
        }
        data_ = whole;
    }
    file_.close();
    failed_ = !ok;
    return ok;
}

} // namespace velmor::record
