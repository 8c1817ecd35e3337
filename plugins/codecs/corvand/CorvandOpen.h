#pragma once
// Corvand's open: the stream header and tag, the decode dialog with its preview, the decode through GStreamer into
// the document's data file, the format, the nine "MP3 - " lines and the format text.
//
// Rules: a file whose header cannot be found (after the reader's box), GStreamer or Kestrin.so that cannot start, and
// a failed decode give 6; the dialog's Cancel gives 8. A cancel in the progress window keeps what was decoded. The
// document's format is what the dump sink negotiated (the header's, which the decode forces). The lines carry the
// tag's own fields, empty without a tag. On any result but 0 no data file is left. The preview plays on the sink
// VELMOR_AUDIO_SINK names (a GStreamer description), else on the one of AudioSink in section [Preview] of
// CORVAND.INI, else on autoaudiosink.

#include "CodecCall.h"

namespace velmor::corvand {

int32_t OpenMP3(codecs::CodecCall& call, TWaveObjectInfoAndData& wave);

// "MPEG 1.0,Layer III,44100Hz,128kbps,Joint-Stereo".
class TMP3SHAudio;
std::string MP3FormatText(const TMP3SHAudio& audio);

} // namespace velmor::corvand
