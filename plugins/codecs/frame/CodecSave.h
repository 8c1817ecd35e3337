#pragma once
// The two files of a codec save: the encoder's input (the document's PCM as a raw file) and the target, which is
// written beside the user's file and put in its place only when everything worked.
//
// Rules:
// - TEncoderInput: a document in memory is written to a temporary file the host names ("FE_" and five letters) in
//   pieces of 512 KiB under the progress caption "正在生成临时文件"; a cancel gives 6, a failed write 1. A document
//   kept in its data file is read from that file as it is. Bytes() is the count of PCM bytes to encode. The
//   temporary file goes with the object.
// - TSafeTarget: Open() makes a fresh work file beside the target (a hidden name in the same folder), which the
//   encoder and the tag tool write; Commit() makes it durable and renames it over the target. Until then the user's
//   file is untouched, and an uncommitted work file is removed when the object goes.

#include "CodecCall.h"
#include "FileOps.h"

#include <cstdint>
#include <string>

namespace velmor::codecs {

class TEncoderInput {
public:
    TEncoderInput() = default;
    ~TEncoderInput();
    TEncoderInput(const TEncoderInput&) = delete;
    TEncoderInput& operator=(const TEncoderInput&) = delete;

    int32_t Make(CodecCall& call, const TWaveObjectInfoAndData& wave, const std::string& extension);
    const std::string& Path() const { return FPath; }
    int64_t Bytes() const { return FBytes; }

private:
    std::string FPath;
    bool FTemporary = false;
    int64_t FBytes = 0;
};

class TSafeTarget {
public:
    explicit TSafeTarget(const std::string& target) : FWriter(target) {}
    bool Open() { return FWriter.open(); }
    const std::string& WorkPath() const { return FWriter.workPath(); }
    bool Commit() { return FWriter.reopenWork() && FWriter.commit(); }

private:
    platform::SafeFileWriter FWriter;
};

} // namespace velmor::codecs
