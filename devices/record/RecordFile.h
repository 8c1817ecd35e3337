#pragma once
// The file a recording writes: a named WAV part (a 56-byte header, zeros until the part is closed) or a temporary
// file of bare PCM. Data is appended buffer by buffer at a 64-bit offset.
//
// Files are never opened through a link: a new part is created exclusively, a temporary file must be the regular
// file its reserved name holds. A write that fails (disk full, size limit) leaves the part failed: close() then
// cuts the data back to whole frames, writes the header that matches it and still reports the failure.

#include "File.h"
#include "FileOps.h"
#include "WaveObjectRecords.h"

#include <cstdint>
#include <string>

namespace velmor::record {

class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { file_.close(); }

    // A new named part with its zero header; Exists when the name is taken (nothing is touched then).
    platform::CreateResult createPart(const std::string& path);
    // The temporary file the caller reserved under path.
    bool openTemporary(const std::string& path);

    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }
    // Bytes of audio written (or, after startDataAt, counted as written).
    uint64_t dataBytes() const { return data_; }
    bool failed() const { return failed_; }

    bool append(const char* data, uint32_t size);
    // Closes the file: whole frames only, and for a part the header; true when no write of the file failed.
    bool close(const TWaveFormatRecord& format);
    // Lets the data begin this far into the file (the gap stays a hole): a recording long under way, for tests of
    // the size limits.
    void startDataAt(uint64_t bytes) { data_ = bytes; }

private:
    platform::File file_;
    std::string path_;
    uint32_t headerBytes_ = 0;
    uint64_t data_ = 0;
    bool failed_ = false;
};

} // namespace velmor::record
