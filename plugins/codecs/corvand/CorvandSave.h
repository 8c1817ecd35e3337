#pragma once
// Corvand's save: the document's tags, the options dialog, the encoding into a work file beside the target, the
// tag frame ("Xing" for VBR, "Info" for a constant bit rate) unless disabled, the ID3v1 tag, and the work file put in
// the target's place only when every step succeeded.
//
// Rules: the tags come from the first line of each file-information list (any codec's prefix removed); the genre
// line is matched without case and trimmed against the genre names. Results: 0 done; 1 the encoder, a read or
// write, the analysis of the new file or the tag failed; 3 the VBR header could not be written; 6 the dialog or the
// progress was cancelled. On any result but 0 the old target is untouched and no work file stays.

#include "CodecCall.h"
#include "TMP3Settings.h"

namespace velmor::corvand {

// The options of this load of the library, kept between saves.
TMP3Settings& MP3Settings();

// The genre index of a name, or -1.
int GenreIndexOf(const std::string& name);

int32_t SaveMP3(codecs::CodecCall& call, TWaveObjectInfoAndData& wave);

} // namespace velmor::corvand
