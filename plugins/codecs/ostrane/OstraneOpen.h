#pragma once
// The open of Ostrane: the extraction dialog on the file, then the extracted sound as the document's data.
//
// Rules: the dialog's cancel gives 8, any other end without extraction 6. The document takes the dialog's format,
// the host an empty format text and no information lines; the data is the range's seconds of what was extracted,
// or all of it when the range ran to the file's end. A failed open leaves no data file.

#include "CodecCall.h"

namespace velmor::ostrane {

int32_t OpenVideoSound(codecs::CodecCall& call, TWaveObjectInfoAndData& wave);

} // namespace velmor::ostrane
