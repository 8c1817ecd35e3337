#pragma once
// The encoding loop of a save: a document's PCM, from memory or from its data file, through the encoder interface
// into a file, with progress, pause and cancel.
//
// Rules: the PCM goes in chunks of the encoder's sample count; 8-bit documents become signed 16-bit samples
// ((b - 128) × 256) while a chunk is filled, and only whole sample frames are encoded. The progress (caption
// "正在编码") moves when the rounded percentage changes; a cancel ends the loop without failing (the caller reports
// it). Once the stream is open it is closed on every path, and so is the file. The answer is 0, or -1 when the
// encoder, a read or a write failed.

#include "CodecCall.h"
#include "UnitLAMEInterface.h"

#include <string>

namespace velmor::corvand {

int EncodeDocument(codecs::CodecCall& call, const TWaveObjectInfoAndData& wave, const BE_CONFIG& config,
                   const std::string& target, bool& cancelled);

} // namespace velmor::corvand
