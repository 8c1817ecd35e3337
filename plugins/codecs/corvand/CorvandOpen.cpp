/*
 * Opens an MPEG audio file into a document. The data file is created exclusively and guarded, the
 * stream header and tag are analysed, and the decoder is started from the host program's folder.
 * The decode dialog then runs the decode, with its preview, into the data file. Afterwards the
 * decoder is finished and the document's format is taken from what the decoder negotiated, or from
 * the header when nothing was negotiated. The decoded bytes are placed through the host, and the
 * tag lines and format text go to the document.
 */
#include "CorvandOpen.h"

#include "CodecData.h"
#include "CodecLanguage.h"
#include "DataFileGuard.h"
#include "File.h"
#include "FileOps.h"
#include "IniFile.h"
#include "PlugInCaptions.h"
#include "RiffInfoTable.h"
#include "TDlgDecodeMP3.h"
#include "TMP3Decoder.h"
#include "TMP3SHAudio.h"
#include "WaveFormatRules.h"

#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace velmor::corvand {

namespace {

// Every info line starts with this prefix, so a title line reads "MP3 - Title: ..." in its list.
const std::string kLinePrefix = "MP3 - ";

void addInfoLines(TWaveObjectInfoAndData& wave, const TMP3SHAudio& audio) {
    if (!wave.FileInfoLists) return;
    const bool tag = audio.HasTag();
    const auto field = [tag](const std::string& value) { return tag ? value : std::string(); };
    std::string genre;
    if (tag) GetGenreName(audio.Genre, genre);
    const std::pair<int, std::string> lines[] = {
        {0, "Artist: " + field(audio.Artist)},
        {1, "Album: " + field(audio.Album)},
        {2, "Title: " + field(audio.Title)},
        {3, "Track: " + (tag ? std::to_string(audio.Track) : std::string())},
        {4, "Original: " + audio.GetOriginalText("Yes", "No")},
        {5, "Copyright: " + audio.GetCopyrightText("Yes", "No")},
        {6, "Year: " + field(audio.Year)},
        {8, "Comment: " + field(audio.Comment)},
        {10, "Genre: " + genre},
    };
    for (const auto& [list, line] : lines)
        if (VTextList* l = wave.FileInfoLists[list]) l->add(kLinePrefix + line);
}

} // namespace

std::string MP3FormatText(const TMP3SHAudio& audio) {
    return "MPEG " + audio.GetVersionText() + ",Layer " + audio.GetLayerText() + "," +
           std::to_string(audio.SampleRate) + "Hz," + std::to_string(audio.BitRate) + "kbps," + audio.GetModeText();
}

int32_t OpenMP3(codecs::CodecCall& call, TWaveObjectInfoAndData& wave) {
    const std::string source = wave.FileName.str();
    const std::string dataFile = wave.DataFileName.str();
    // Both names are needed: the source to decode and the data file the decode dumps into.
    if (source.empty() || dataFile.empty()) return prInvalidFile;
    SetMessageBoxOwner(call.Resource.ParentWindow);
    // The host named the data file in its private folder; whatever lies there now is not ours to follow.
    if (platform::createFileExclusive(dataFile) == platform::CreateResult::Failed) return prInvalidFile;
    // The guard covers every return below; only keep, set from what PlaceDecodedData reports,
    // decides whether the data file outlives it.
    codecs::DataFileGuard guard(dataFile);

    TMP3SHAudio audio;
    // AutoAnalyze is off so that the single Analyze call below does the reading, and its non-zero
    // result rejects the file.
    audio.AutoAnalyze = false;
    audio.SetFileName(source);
    if (audio.Analyze() != 0) return prInvalidFile;

    TMP3Decoder decoder;
    std::string error;
    // The decoder is started relative to the host executable's folder, e.g. a host at
    // /opt/app/velmor gives /opt/app.
    const std::string programFolder = std::filesystem::path(call.Resource.HostExeName).parent_path().string();
    // On failure the decoder's own error text is shown to the user before the file is rejected.
    if (!decoder.Init(programFolder, audio, error)) {
        codecs::CodecPrompts(call.Resource.ParentWindow)
            .message(QString::fromUtf8(sdk::kErrorCaption), QString::fromStdString(error), PromptIcon::Error);
        return prInvalidFile;
    }
    decoder.SetSourceFile(source);
    decoder.SetDumpFile(dataFile);
    // The preview's sink: VELMOR_AUDIO_SINK, else the options file's, else GStreamer's automatic choice.
    if (!std::getenv("VELMOR_AUDIO_SINK")) {
        const IniFile options(codecs::CodecOptionsFile(call.Resource.HostExeName, "CORVAND.INI").toStdString());
        if (const std::string sink = options.readString("Preview", "AudioSink", ""); !sink.empty())
            decoder.SetPreviewSink(sink);
    }
    // These defaults are replaced only by a decoded dialog; they are copied out inside the block
    // because the dialog is destroyed at its end.
    int64_t rangeLength = 0;
    bool toEnd = true;
    {
        TDlgDecodeMP3 dialog(decoder, audio, &call.Progress, codecs::CodecPrompts(call.Resource.ParentWindow),
                             call.DialogParent());
        dialog.exec();
        // A dialog closed without a decode counts as a cancel only when the dialog says so;
        // anything else is an invalid file.
        if (!dialog.Decoded()) return dialog.Cancelled() ? prOpenCancelled : prInvalidFile;
        rangeLength = dialog.RangeLength();
        toEnd = dialog.ToEnd();
    }
    decoder.Done();

    const codecs::GstPcmFormat& decoded = decoder.DecodedFormat();
    // The fallback is the header's rate and channel count at 16 bits, e.g. a 44100 Hz joint-stereo
    // header gives 44100 Hz, 2 channels, 16 bits. A negotiated format replaces it, but only 16-bit
    // mono or stereo is accepted.
    TWaveFormatRecord format = MakeWaveFormat(uint32_t(audio.SampleRate), uint32_t(ChannelsOf(audio)), 16);
    if (decoded.Known()) {
        if (decoded.Bits != 16 || decoded.Channels > 2) return prInvalidFile;
        format = MakeWaveFormat(uint32_t(decoded.Rate), uint32_t(decoded.Channels), 16);
    }
    bool kept = false;
    // The range starts at 0 with the dialog's length, or runs to the end when toEnd is set. Out of
    // memory is passed through; every other failure becomes an invalid file.
    const int32_t placed = codecs::PlaceDecodedData(call.Host, wave, format, {0, rangeLength, toEnd}, kept);
    if (placed != prOK) return placed == prOutOfMemory ? prOutOfMemory : prInvalidFile;
    guard.keep = kept;
    // Info lines and the format text are added only after the data is placed, so a failed
    // placement leaves the document without them.
    addInfoLines(wave, audio);
    call.Host.notifyFileExtraInformation(wave.WaveIndex, MP3FormatText(audio));
    return prOK;
}

} // namespace velmor::corvand
