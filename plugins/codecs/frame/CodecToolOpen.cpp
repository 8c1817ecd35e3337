/*
 * Opens a file by decoding it with an outside tool into the host's data file. The data file is
 * reserved first, and the guard then removes it on every return until the document takes it. The
 * details step, the range dialog, the decoder run and the placing of the data follow in that
 * order. The chosen range is written into the options before a cancel is checked.
 */
#include "CodecToolOpen.h"

#include "CodecData.h"
#include "DataFileGuard.h"
#include "FileOps.h"
#include "TDlgDecodeFLAC.h"
#include "ToolOutput.h"

namespace velmor::codecs {

int32_t OpenThroughTool(CodecCall& call, TWaveObjectInfoAndData& wave, TToolDecodeOptions& o,
                        const TToolOpenSteps& steps) {
    const std::string source = wave.FileName.str();
    const std::string dataFile = wave.DataFileName.str();
    if (source.empty() || dataFile.empty()) return prOpenFailed;
    // The host named the data file in its private folder; whatever lies there now is not ours to follow.
    if (platform::createFileExclusive(dataFile) == platform::CreateResult::Failed) return prOpenFailed;
    // Made only after the reservation succeeds, so the guard never removes a file it did not
    // create.
    DataFileGuard guard(dataFile);

    if (!steps.Details(source)) return prOpenFailed;
    // Default before the dialog runs; the dialog's range then overwrites it.
    o.ToEndOfFile = true;
    {
        const std::unique_ptr<TDlgDecodeFLAC> dialog = steps.Dialog(o.Seconds, call.DialogParent());
        const bool decode = dialog->exec() == QDialog::Accepted;
        // Read whether or not the dialog was accepted, so a cancelled open still leaves the chosen
        // range in the options.
        const TDecodeRange range = dialog->Range();
        o.BeginSecond = range.BeginSecond;
        o.EndSecond = range.EndSecond;
        // With begin 10 and end 70, Seconds becomes 60.
        o.Seconds = range.EndSecond - range.BeginSecond;
        o.ToEndOfFile = range.ToEndOfFile;
        if (!decode) return prOpenCancelled;
    }
    // The dialog can be accepted with a begin after the end, so the open is refused here.
    if (o.BeginSecond > o.EndSecond) return prOpenFailed;

    // The decoder makes its output fresh in a private folder and it then takes the reserved name.
    platform::ToolOutput output(dataFile);
    if (!output.ready()) return prOpenFailed;
    call.Progress.ProgressBegin(0, 100, "正在解码");
    const int32_t decoded = steps.Decode(source, output.path());
    // Closed before the result is checked, so a failed decode does not leave the progress open.
    call.Progress.ProgressEnd();
    if (decoded != prOK) return decoded;
    // The decoder's file takes the reserved data-file name only after a successful decode.
    if (!output.place()) return prOpenFailed;

    bool kept = false;
    const TDecodeRange range{o.BeginSecond, o.EndSecond, o.ToEndOfFile};
    const int32_t placed = PlaceDecodedData(call.Host, wave, o.Format, range, kept);
    if (placed != prOK) return placed;
    // kept comes from PlaceDecodedData; when it is false, the guard still removes the data file.
    guard.keep = kept;
    AddInfoLines(wave, steps.LinePrefix, o.Tag);
    call.Host.notifyFileExtraInformation(wave.WaveIndex, FormatText(o.Format));
    return prOK;
}

} // namespace velmor::codecs
