#pragma once
// Names for encoders that know a file's kind only by its name's extension (the Musepack encoder takes "*.raw" as
// 44.1 kHz 16-bit stereo PCM and writes only "*.mpc"): an exclusive link "FE_xxxxx.<ext>" in the host's private
// temporary folder to a file that lies elsewhere under another name.
//
// Rules:
// - TTempLink::Make asks the host for a fresh name (prefix "FE_", five letters, the extension), takes the place of
//   the empty file the host reserved with a symbolic link to the target, never replacing anything else, and removes
//   the link when the object goes. The target is never renamed, moved or touched.
// - TLinkedEncoderInput is the encoder's input under such a name: a document in memory is written there as
//   TEncoderInput does; a document kept in its data file gets a link to that file, unless the file holds bytes
//   behind the document's data (an edit that could not cut it back), which are then left out of a copy.

#include "CodecSave.h"

#include <cstdint>
#include <string>

namespace velmor::codecs {

class TTempLink {
public:
    TTempLink() = default;
    ~TTempLink();
    TTempLink(const TTempLink&) = delete;
    TTempLink& operator=(const TTempLink&) = delete;

    bool Make(const sdk::HostLink& host, const std::string& target, const std::string& extension);
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

class TLinkedEncoderInput {
public:
    int32_t Make(CodecCall& call, const TWaveObjectInfoAndData& wave, const std::string& extension);
    const std::string& Path() const;
    int64_t Bytes() const { return FBytes; }

private:
    TEncoderInput FWritten;
    TTempLink FLink;
    int64_t FBytes = 0;
};

} // namespace velmor::codecs
