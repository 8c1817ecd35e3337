/*
 * Opens a video file's sound: creates the data file, runs the extraction dialog into it, then
 * hands the extracted range to the host's placement of decoded data.
 */
#include "OstraneOpen.h"

#include "CodecData.h"
#include "DataFileGuard.h"
#include "FileOps.h"
#include "TDlgAE.h"

namespace velmor::ostrane {

int32_t OpenVideoSound(codecs::CodecCall& call, TWaveObjectInfoAndData& wave) {
    const std::string source = wave.FileName.str();
    const std::string dataFile = wave.DataFileName.str();
    if (source.empty() || dataFile.empty()) return prOpenFailed;
    // The host named the data file in its private folder; whatever lies there now is not ours to follow.
    if (platform::createFileExclusive(dataFile) == platform::CreateResult::Failed) return prOpenFailed;
    // The guard is what lets a failed open leave no data file; keep is set only after placement
    // succeeds, and only to what placement reports.
    codecs::DataFileGuard guard(dataFile);

    TAEExtraction extraction;
    bool cancelled = false;
    // The dialog's own refusals have already been shown, so any end without extraction other than
    // a cancel is reported as an invalid file.
    if (!ExecuteAE(call, source, dataFile, extraction, cancelled)) return cancelled ? prOpenCancelled : prInvalidFile;
    bool kept = false;
    const codecs::TDecodeRange range{0, extraction.RangeLength, extraction.ToEnd};
    const int32_t placed = codecs::PlaceDecodedData(call.Host, wave, extraction.Format, range, kept);
    if (placed != prOK) return placed;
    guard.keep = kept;
    call.Host.notifyFileExtraInformation(wave.WaveIndex, std::string());
    return prOK;
}

} // namespace velmor::ostrane
