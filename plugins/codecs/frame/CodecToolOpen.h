#pragma once
// The open of a codec that decodes the whole file with an outside tool into the host's data file: the data file
// reserved, the details run, the range dialog, the decoder run into a fresh private file that then takes the data
// file's name, the data placed into the document with the file's tag lines and format text.
//
// Rules: a missing source or data-file name, a data file that cannot be made exclusively, a failed details run or a
// begin after the end fail the open; the dialog's Cancel cancels it (the chosen range stays in the options either
// way). The decoder's own result is returned as it is when it is not prOK. The data file is removed on every way out
// unless the document took it.

#include "CodecCall.h"
#include "CodecTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace velmor::codecs {

class TDlgDecodeFLAC;

struct TToolOpenSteps {
    // The details run over the source: fills Seconds, Format and Tag; false when the file is not usable.
    std::function<bool(const std::string& source)> Details;
    // The range dialog over the file's whole seconds.
    std::function<std::unique_ptr<TDlgDecodeFLAC>(int64_t seconds, QWidget* parent)> Dialog;
    // The decoder run into output with its progress: prOK or the code to return.
    std::function<int32_t(const std::string& source, const std::string& output)> Decode;
    std::string LinePrefix; // "FLAC - ": the tag lines' prefix
};

int32_t OpenThroughTool(CodecCall& call, TWaveObjectInfoAndData& wave, TToolDecodeOptions& options,
                        const TToolOpenSteps& steps);

} // namespace velmor::codecs
