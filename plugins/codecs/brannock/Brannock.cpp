// Brannock: opens and saves Musepack files through Debian's mpcdec and mpcenc in the host's BACKEND folder.
#include "ApeTag.h"
#include "CodecEntry.h"
#include "CodecLanguage.h"
#include "CodecLinkedFiles.h"
#include "CodecSave.h"
#include "CodecToolOpen.h"
#include "File.h"
#include "MpcStream.h"
#include "MpcTools.h"
#include "PluginExports.h"
#include "TDlgDecodeMPC.h"
#include "TDlgEncodeMPC.h"
#include "TGrowingFileProgress.h"

#include <QGuiApplication>
#include <QWidget>

namespace velmor::brannock {

namespace {

using codecs::CodecCall;
using codecs::ToolOutcome;
using codecs::ToolRun;
using codecs::ToolStream;

// A details run that takes longer is stuck.
constexpr int kInfoTimeLimitMs = 30000;
// Passed to OpenThroughTool as the open's line prefix.
const std::string kLinePrefix = "MPC - ";

// The state of the library from load to unload: the last decode and the last encoder options.
TMPCDecodeOptions MPCDecodeOptions;
// Shared by every open and save while the library is loaded; each call refreshes the host resource
// and tool paths before use.
TMPCEncodeOptions MPCEncodeOptions;

// Runs the info tool with a 30-second limit, feeding each output piece to the parser. The format
// is taken only if the run succeeds and the parser finds a usable format. The tag result is
// ignored: a file without an APE tag still opens, with an empty tag.
bool runDetails(CodecCall& call, const std::string& source) {
    TMpcInfoParser parser(MPCDecodeOptions);
    ToolRun run{MPCDecodeOptions.InfoToolPath, InfoArguments(source),
                [&](ToolStream, std::string_view piece) { parser.Line(piece); }, kInfoTimeLimitMs, nullptr};
    const ToolOutcome outcome = call.Run(run);
    if (!outcome.ok() || !parser.Usable()) return false;
    ReadApeTag(source, MPCDecodeOptions.Tag);
    return true;
}

// The decoder prints nothing until its end: progress is the share of the expected PCM in its output file.
int32_t runDecoder(CodecCall& call, const std::string& source, const std::string& output) {
    // Progress expects Samples × BlockAlign bytes: 441000 stereo 16-bit samples (BlockAlign 4)
    // give 1764000 bytes. The cancel flag is shared between progress and the run.
    TMpcDecodeParser parser;
    codecs::TGrowingFileProgress progress(call, output, MPCDecodeOptions.Samples * MPCDecodeOptions.Format.BlockAlign);
    ToolRun run{MPCDecodeOptions.DecoderPath, DecodeArguments(source, output),
                [&](ToolStream, std::string_view piece) { parser.Piece(piece); }, 0, &progress.Cancel};
    const ToolOutcome outcome = call.Run(run, [&] { progress.Turn(); });
    if (progress.Cancel || outcome.Cancelled) return prOpenCancelled;
    if (!outcome.ok() || !parser.Completed) return prOpenFailed;
    // The tool reports success also when its writes failed (a full disk).
    if (platform::FileSizeOf(output) != parser.Samples * MPCDecodeOptions.Format.BlockAlign) return prOpenFailed;
    call.ProgressUpdate(100);
    return prOK;
}

// Stores the host and tool paths in the shared decode options, then lets OpenThroughTool drive the
// details, dialog and decode steps through the callbacks below.
int32_t PluginOpenFile(CodecCall& call, TWaveObjectInfoAndData& wave) {
    MPCDecodeOptions.Host = call.Resource;
    MPCDecodeOptions.DecoderPath = call.ToolPath(kDecoderTool);
    MPCDecodeOptions.InfoToolPath = call.ToolPath(kDecoderTool);
    return codecs::OpenThroughTool(
        call, wave, MPCDecodeOptions,
        {.Details = [&](const std::string& source) { return runDetails(call, source); },
         .Dialog = [](int64_t seconds, QWidget* parent) { return std::make_unique<TDlgDecodeMPC>(seconds, parent); },
         .Decode = [&](const std::string& source,
                       const std::string& output) { return runDecoder(call, source, output); },
         .LinePrefix = kLinePrefix});
}

// A nonzero answer from ProgressUpdate sets cancel, which the run watches through its pointer.
// Success needs both a good outcome and the parser having seen 100.
int32_t runEncoder(CodecCall& call, const std::string& input, const std::string& target) {
    TMpcEncodeParser parser;
    bool cancel = false;
    ToolRun run{MPCEncodeOptions.EncoderPath, EncodeArguments(MPCEncodeOptions, input, target),
                [&](ToolStream, std::string_view piece) {
                    if (parser.Piece(piece) && call.ProgressUpdate(parser.Percent) != 0) cancel = true;
                },
                0, &cancel};
    const ToolOutcome outcome = call.Run(run);
    if (cancel || outcome.Cancelled) return prSaveCancelled;
    return outcome.ok() && parser.Completed ? prOK : prSaveFailed;
}

int32_t PluginSaveFile(CodecCall& call, TWaveObjectInfoAndData& wave) {
    // Rejects anything but 44.1 kHz, stereo, 16-bit with a message, before any dialog or file is
    // touched.
    if (!CanSaveFormat(wave.Format)) {
        codecs::CodecPrompts(call.Resource.ParentWindow)
            .message(QGuiApplication::applicationDisplayName(),
                     QStringLiteral("MPC格式本身只支持CD音质格式的数据，即\n44.1kHz，立体声，16位的音频数据。"));
        return prSaveFailed;
    }
    MPCEncodeOptions.Host = call.Resource;
    MPCEncodeOptions.EncoderPath = call.ToolPath(kEncoderTool);
    MPCEncodeOptions.InfoToolPath = call.ToolPath(kDecoderTool);
    const std::string target = wave.FileName.str();
    if (target.empty()) return prSaveFailed;

    // The tags taken from the document go to the dialog along with the stored options.
    const auto taken = codecs::TagsFromDocument(wave, MPCEncodeOptions.Tag);
    {
        // The dialog lives in its own block, so it is gone before encoding starts; a cancelled
        // dialog ends the save with no file created.
        TDlgEncodeMPC dialog(codecs::CodecPrompts(call.Resource.ParentWindow), call.DialogParent());
        if (!dialog.Execute(MPCEncodeOptions, taken,
                            codecs::CodecOptionsFile(call.Resource.HostExeName, "BRANNOCK.INI")))
            return prSaveCancelled;
    }

    // The encoder knows raw input and its output only by their names' extensions.
    codecs::TLinkedEncoderInput input;
    // Make returns its own status (cancel or failure), which is passed on unchanged.
    if (const int32_t made = input.Make(call, wave, "raw"); made != prOK) return made;
    // The encoder writes to the work path through an ".mpc" link. The target is committed only
    // after the encoder succeeds and the written file checks as complete.
    codecs::TSafeTarget work(target);
    codecs::TTempLink output;
    if (!work.Open() || !output.Make(call.Host, work.WorkPath(), "mpc")) return prSaveFailed;

    call.Progress.ProgressBegin(0, 100, "正在编码");
    const int32_t encoded = runEncoder(call, input.Path(), output.Path());
    // Ended whatever the encoder's result, before any early return.
    call.Progress.ProgressEnd();
    if (encoded != prOK) return encoded;
    // The tool reports success also when its writes failed (a full disk).
    if (!IsCompleteMpcFile(work.WorkPath())) return prSaveFailed;
    return work.Commit() ? prOK : prSaveFailed;
}

// Opening needs the decoder tool and saving needs the encoder tool.
const codecs::CodecDescriptor kBrannock{
    .Flags = pfOpen | pfSave,
    .FileTypeDescription = "MusePack音乐(*.mpc)",
    .ExtensionMasks = "*.mpc",
    .AboutCaption = "I/O PlugIn MusePack(*.mpc)",
    .AboutName = "PlugIn of file type MusePack (*.mpc) for Velmor",
    .AboutComment = "Updates are announced on the Velmor web site.",
    .OpenTools = {kDecoderTool},
    .SaveTools = {kEncoderTool},
    .Open = PluginOpenFile,
    .Save = PluginSaveFile,
};

} // namespace

} // namespace velmor::brannock

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<velmor::codecs::CodecHandlers<velmor::brannock::kBrannock>>)
