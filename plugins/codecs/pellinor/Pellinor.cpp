// Pellinor: opens and saves Speex files through Debian's speexdec and speexenc in the host's BACKEND folder.
#include "CodecData.h"
#include "CodecEntry.h"
#include "CodecLanguage.h"
#include "CodecLinkedFiles.h"
#include "CodecSave.h"
#include "DataFileGuard.h"
#include "File.h"
#include "FileOps.h"
#include "OggPages.h"
#include "PluginExports.h"
#include "SpeexTools.h"
#include "TDlgDecodeSpeex.h"
#include "TDlgEncodeSpeex.h"
#include "ToolOutput.h"

#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmor::pellinor {

namespace {

using codecs::CodecCall;
using codecs::ToolOutcome;
using codecs::ToolRun;
using codecs::ToolStream;

const char* const kOptionsFile = "PELLINOR.INI";

// The state of the library from load to unload: the last decode and the last encoder options.
TSpeexDecodeOptions SpeexDecodeOptions;
TSpeexEncodeOptions SpeexEncodeOptions;

// The tools say nothing while they work: the progress window shows its running strip and is asked for a cancel at
// every turn.
ToolOutcome runQuietTool(CodecCall& call, ToolRun run, const std::string& caption) {
    call.Progress.ProgressBegin(0, 0, caption);
    bool cancel = false;
    run.Cancel = &cancel;
    const ToolOutcome outcome = call.Run(run, [&] { cancel = cancel || call.ProgressUpdate(0) != 0; });
    call.Progress.ProgressEnd();
    return outcome;
}

int32_t PluginOpenFile(CodecCall& call, TWaveObjectInfoAndData& wave) {
    SpeexDecodeOptions.Host = call.Resource;
    SpeexDecodeOptions.DecoderPath = call.ToolPath(kSpeexDecoder);
    const std::string source = wave.FileName.str();
    const std::string dataFile = wave.DataFileName.str();
    if (source.empty() || dataFile.empty()) return prOpenFailed;
    // The host named the data file in its private folder; whatever lies there now is not ours to follow.
    if (platform::createFileExclusive(dataFile) == platform::CreateResult::Failed) return prOpenFailed;
    codecs::DataFileGuard guard(dataFile);

    SpeexDecodeOptions.ToEndOfFile = true;
    {
        TDlgDecodeSpeex dialog(codecs::CodecPrompts(call.Resource.ParentWindow), call.DialogParent());
        if (!dialog.Execute(SpeexDecodeOptions, codecs::CodecOptionsFile(call.Resource.HostExeName, kOptionsFile)))
            return prOpenCancelled;
    }
    // speexdec decodes a cut file up to the cut and calls that success.
    if (!OggStreamComplete(source)) return prOpenFailed;

    platform::ToolOutput output(dataFile);
    if (!output.ready()) return prOpenFailed;
    TSpeexDecodeParser parser;
    ToolRun run{SpeexDecodeOptions.DecoderPath, DecodeArguments(SpeexDecodeOptions, source, output.path()),
                [&parser](ToolStream, std::string_view piece) { parser.Piece(piece); }, 0, nullptr};
    const ToolOutcome outcome = runQuietTool(call, std::move(run), "正在解码");
    if (outcome.Cancelled) return prOpenCancelled;
    TWaveFormatRecord format{};
    if (!outcome.ok() || !parser.Format(format)) return prOpenFailed;
    // speexdec does not look at its writes either: a full disk leaves a cut decode and success.
    const int64_t least = SpeexDecodedFramesAtLeast(source, SpeexDecodeOptions.Bandwidth);
    if (least < 0 || platform::FileSizeOf(output.path()) < least * format.BlockAlign) return prOpenFailed;
    if (!output.place()) return prOpenFailed;
    SpeexDecodeOptions.Format = format;

    bool kept = false;
    const int32_t placed = codecs::PlaceDecodedData(call.Host, wave, format, codecs::TDecodeRange{}, kept);
    guard.keep = placed == prOK && kept;
    return placed;
}

int32_t PluginSaveFile(CodecCall& call, TWaveObjectInfoAndData& wave) {
    // Checked before anything else, so a refused document never touches the target.
    if (!CanSaveFormat(wave.Format)) return prSaveFailed;
    SpeexEncodeOptions.Host = call.Resource;
    SpeexEncodeOptions.EncoderPath = call.ToolPath(kSpeexEncoder);
    const std::string target = wave.FileName.str();
    if (target.empty()) return prSaveFailed;
    {
        TDlgEncodeSpeex dialog(codecs::CodecPrompts(call.Resource.ParentWindow), call.DialogParent());
        if (!dialog.Execute(SpeexEncodeOptions, codecs::CodecOptionsFile(call.Resource.HostExeName, kOptionsFile)))
            return prSaveCancelled;
    }

    // speexenc reads its input to the end: bytes behind the document's data in its data file are left out.
    codecs::TLinkedEncoderInput input;
    if (const int32_t made = input.Make(call, wave, "TMP"); made != prOK) return made;
    const std::string& inputPath = input.Path();
    // speexenc writes a work file beside the target; the user's file is replaced only by a whole new one.
    codecs::TSafeTarget work(target);
    if (!work.Open()) return prSaveFailed;
    ToolRun run{SpeexEncodeOptions.EncoderPath,
                EncodeArguments(SpeexEncodeOptions, wave.Format, inputPath, work.WorkPath()),
                [](ToolStream, std::string_view) {}, 0, nullptr};
    const ToolOutcome outcome = runQuietTool(call, std::move(run), "正在编码");
    if (outcome.Cancelled) return prSaveCancelled;
    // speexenc does not look at its writes: a full disk leaves a cut file and success.
    if (!outcome.ok() || !OggStreamComplete(work.WorkPath())) return prSaveFailed;
    return work.Commit() ? prOK : prSaveFailed;
}

const codecs::CodecDescriptor kPellinor{
    .Flags = pfOpen | pfSave,
    .FileTypeDescription = "Speex语音 (*.spx)",
    .ExtensionMasks = "*.spx",
    .AboutCaption = "I/O PlugIn Speex(*.spx)",
    .AboutName = "PlugIn of file type Speex (*.spx) for Velmor",
    .AboutComment = "Updates are announced on the Velmor web site.",
    .OpenTools = {kSpeexDecoder},
    .SaveTools = {kSpeexEncoder},
    .Open = PluginOpenFile,
    .Save = PluginSaveFile,
};

} // namespace

} // namespace velmor::pellinor

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<velmor::codecs::CodecHandlers<velmor::pellinor::kPellinor>>)
