// Mirrow: opens and saves FLAC files through Debian's flac and metaflac in the host's BACKEND folder.
#include "CodecEntry.h"
#include "CodecLanguage.h"
#include "CodecSave.h"
#include "CodecToolOpen.h"
#include "FlacTools.h"
#include "PluginExports.h"
#include "TDlgDecodeFLAC.h"
#include "TDlgEncodeFLAC.h"

#include <QWidget>

namespace velmor::mirrow {

namespace {

using codecs::CodecCall;
using codecs::ToolOutcome;
using codecs::ToolRun;
using codecs::ToolStream;

// An information run that takes longer is stuck (a tool waiting for something that never comes).
constexpr int kInfoTimeLimitMs = 30000;
// Handed to OpenThroughTool as .LinePrefix on every open; it lives at namespace scope, so the
// string outlives each call.
const std::string kLinePrefix = "FLAC - ";

// The state of the library from load to unload: the last decode and the last encoder options.
TFlacDecodeOptions FlacDecodeOptions;
// These two live from load to unload, so the dialog opens with the previous save's choices. Every
// open or save first overwrites Host and both tool paths with the current call's values.
TFLACEncodeOptions FLACEncodeOptions;

// Runs metaflac with InfoArguments. The parser writes straight into FlacDecodeOptions, so the
// format, seconds and tags of the opened file end up there. The run has the 30 s limit and no
// cancel flag.
bool runInformation(CodecCall& call, const std::string& source) {
    TFlacInfoParser parser(FlacDecodeOptions);
    ToolRun run{FlacDecodeOptions.InfoToolPath, InfoArguments(source),
                [&](ToolStream stream, std::string_view piece) {
                    // Standard error pieces are dropped; only standard output carries the number
                    // lines and comments.
                    if (stream == ToolStream::Output) parser.Line(piece);
                },
                kInfoTimeLimitMs, nullptr};
    const ToolOutcome outcome = call.Run(run);
    // Both conditions must hold. A run that exits well but printed fewer than four number lines
    // fails, and so does a failed run whose partial output happened to parse.
    return outcome.ok() && parser.Usable();
}

// The decoder or encoder with its progress; 0, 1 (no completion) or the cancel code given.
int32_t runCoder(CodecCall& call, const std::string& program, std::vector<std::string> arguments,
                 TFlacProgressParser::Kind kind, int32_t cancelCode) {
    // Every piece from both streams goes to the parser. The percentage reaches the host only when
    // Piece reports a change or completion. A nonzero answer from ProgressUpdate raises cancel,
    // and the run watches that flag through its pointer.
    TFlacProgressParser parser(kind);
    bool cancel = false;
    ToolRun run{program, std::move(arguments),
                [&](ToolStream, std::string_view piece) {
                    if (parser.Piece(piece) && call.ProgressUpdate(parser.Percent) != 0) cancel = true;
                },
                0, &cancel};
    const ToolOutcome outcome = call.Run(run);
    // Cancel is checked before success, so a run the user stopped returns cancelCode
    // (prOpenCancelled or prSaveCancelled) and not a failure.
    if (cancel || outcome.Cancelled) return cancelCode;
    // A good exit alone is not enough. The parser must also have seen flac's completion piece
    // ("done" for a decode, "wrote N bytes" for an encode), or the result is prFailed.
    return outcome.ok() && parser.Completed ? prOK : prFailed;
}

int32_t PluginOpenFile(CodecCall& call, TWaveObjectInfoAndData& wave) {
    FlacDecodeOptions.Host = call.Resource;
    FlacDecodeOptions.DecoderPath = call.ToolPath(kFlacTool);
    FlacDecodeOptions.InfoToolPath = call.ToolPath(kMetaflacTool);
    return codecs::OpenThroughTool(
        call, wave, FlacDecodeOptions,
        {.Details = [&](const std::string& source) { return runInformation(call, source); },
         .Dialog = [](int64_t seconds,
                      QWidget* parent) { return std::make_unique<codecs::TDlgDecodeFLAC>(seconds, parent); },
         .Decode =
             [&](const std::string& source, const std::string& output) {
                 // DecodeArguments uses FlacDecodeOptions.Format, which only runInformation's
                 // parser fills. The Decode callback therefore depends on Details having read this
                 // source first.
                 return runCoder(call, FlacDecodeOptions.DecoderPath,
                                 DecodeArguments(FlacDecodeOptions.Format, output, source),
                                 TFlacProgressParser::Kind::Decode, prOpenCancelled);
             },
         .LinePrefix = kLinePrefix});
}

int32_t PluginSaveFile(CodecCall& call, TWaveObjectInfoAndData& wave) {
    // The format is checked before any dialog appears. Only 11025, 22050 or 44100 Hz at 16 bits,
    // in mono or stereo, can be saved; anything else fails without asking.
    if (!CanSaveFormat(wave.Format)) return prSaveFailed;
    FLACEncodeOptions.Host = call.Resource;
    FLACEncodeOptions.EncoderPath = call.ToolPath(kFlacTool);
    FLACEncodeOptions.InfoToolPath = call.ToolPath(kMetaflacTool);
    const std::string target = wave.FileName.str();
    if (target.empty()) return prSaveFailed;

    // Fills Tag from the document and returns which fields it took. Execute keeps those fields
    // over the last-used texts.
    const auto taken = codecs::TagsFromDocument(wave, FLACEncodeOptions.Tag);
    {
        // The dialog sits in its own block, so it is destroyed before the temporary file is
        // written and encoding starts.
        TDlgEncodeFLAC dialog(codecs::CodecPrompts(call.Resource.ParentWindow), call.DialogParent());
        if (!dialog.Execute(FLACEncodeOptions, taken,
                            codecs::CodecOptionsFile(call.Resource.HostExeName, "MIRROW.INI")))
            return prSaveCancelled;
    }

    codecs::TEncoderInput input;
    // Any error code from writing the temporary input file is returned unchanged.
    if (const int32_t made = input.Make(call, wave, "TMP"); made != prOK) return made;
    // flac and metaflac both work on WorkPath. The target name is reached only through Commit,
    // after encoding and tagging have succeeded.
    codecs::TSafeTarget work(target);
    if (!work.Open()) return prSaveFailed;

    call.Progress.ProgressBegin(0, 100, "正在编码");
    // For example, 176400 bytes of 16-bit stereo (BlockAlign 4) gives 44100 frames. The count is
    // passed as --until, so only that many frames are encoded even when the input file is longer.
    const int64_t frames = input.Bytes() / wave.Format.BlockAlign;
    const int32_t encoded =
        runCoder(call, FLACEncodeOptions.EncoderPath,
                 EncodeArguments(FLACEncodeOptions, wave.Format, work.WorkPath(), input.Path(), frames),
                 TFlacProgressParser::Kind::Encode, prSaveCancelled);
    // ProgressEnd runs before the result is checked, so the bar closes on failure and on cancel
    // too.
    call.Progress.ProgressEnd();
    if (encoded != prOK) return encoded;

    // Tags are written by a second metaflac run whose output is ignored. That run is skipped
    // entirely when Use Tag is off.
    if (FLACEncodeOptions.UseTag) {
        ToolRun tags{FLACEncodeOptions.InfoToolPath, TagArguments(FLACEncodeOptions.Tag, work.WorkPath()),
                     [](ToolStream, std::string_view) {}, 0, nullptr};
        if (!call.Run(tags).ok()) return prSaveFailed;
    }
    return work.Commit() ? prOK : prSaveFailed;
}

// Both tool lists name flac and metaflac, since opening and saving each run both tools.
const codecs::CodecDescriptor kMirrow{
    .Flags = pfOpen | pfSave,
    .FileTypeDescription = "FLAC音乐(*.flac;*.fla)",
    .ExtensionMasks = "*.flac;*.fla",
    .AboutCaption = "I/O PlugIn FLAC(*.flac)",
    .AboutName = "PlugIn of file type FLAC (*.flac) for Velmor",
    .AboutComment = "Updates are announced on the Velmor web site.",
    .OpenTools = {kFlacTool, kMetaflacTool},
    .SaveTools = {kFlacTool, kMetaflacTool},
    .Open = PluginOpenFile,
    .Save = PluginSaveFile,
};

} // namespace

} // namespace velmor::mirrow

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<velmor::codecs::CodecHandlers<velmor::mirrow::kMirrow>>)
