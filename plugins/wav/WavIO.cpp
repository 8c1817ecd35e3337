// The WAV file plug-in: opens and saves PCM WAV files (8/16-bit, mono or stereo) with their RIFF INFO tags.
#include "MakeFileVersionString.h"
#include "PlFile.h"
#include "PlFileOps.h"
#include "PluginExports.h"
#include "RiffWave.h"
#include "THostLink.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>

namespace wavio {

namespace {

using platform::PlFile;

// Pieces in which samples move between file and memory, and between progress reports.
constexpr int64_t kTransferBytes = 0x80000;
// A document kept in its data file is seen through a window of this many frames.
constexpr int kWindowFramesShift = 19;
// The largest data the contract's 32-bit fields can carry with room for a window behind it.
constexpr int64_t kMaxDataBytes = int64_t(INT32_MAX) - (int64_t(4) << kWindowFramesShift);

constexpr const char* kOpenCaption = "正在读取文件";
constexpr const char* kSaveCaption = "正在保存文件";

void PluginEntry(int32_t Msg, void* Data, int32_t Size, int32_t* Result);

std::string ownLibraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PluginEntry), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string formatSummary(const TWaveFormatRecord& f) {
    return std::to_string(f.SamplesPerSec) + "Hz," + std::to_string(f.Channels) + " Channels," +
           std::to_string(f.BitsPerSample) + " Bits";
}

// ---- open

// Owns what an open has made until the document takes it: the host block and the data file.
class TOpenCleanup {
public:
    TOpenCleanup(THostLink& host, std::string dataFileName) : host_(host), dataFileName_(std::move(dataFileName)) {}
    ~TOpenCleanup() {
        host_.FreeHostMemory(block);
        if (removeDataFile) platform::RemoveFile(dataFileName_);
    }
    void* block = nullptr;
    bool removeDataFile = true;

private:
    THostLink& host_;
    std::string dataFileName_;
};

int32_t openSource(const std::string& fileName, PlFile& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (fileName.empty() || status.type() == std::filesystem::file_type::not_found) return prFileNotFound;
    // Anything but a regular file (a folder, a pipe that would block) is not opened at all.
    if (ec || status.type() != std::filesystem::file_type::regular) return prCannotOpenFile;
    return file.open(fileName, PlFile::Mode::Read) ? prOK : prCannotOpenFile;
}

int32_t loadIntoMemory(THostLink& host, const PlFile& source, const TRiffWave& riff, int64_t length,
                       TOpenCleanup& made) {
    if (!host.AllocateHostMemory(made.block, length)) return prOutOfMemory;
    auto* block = static_cast<unsigned char*>(made.block);
    for (int64_t at = 0; at < length;) {
        const int64_t n = std::min(kTransferBytes, length - at);
        if (!source.readAt(riff.DataOffset + at, block + at, n)) return prOpenFailed;
        at += n;
        if (!host.ProgressUpdate(at, length)) return prOpenCancelled;
    }
    return prOK;
}

int32_t copyIntoDataFile(THostLink& host, const PlFile& source, const TRiffWave& riff, int64_t length,
                         const std::string& dataFileName, int64_t window, TOpenCleanup& made) {
    if (dataFileName.empty()) return prOpenFailed;
    if (platform::plCreateFileExclusive(dataFileName) == platform::PlCreateResult::Failed) return prOpenFailed;
    PlFile data;
    if (!data.open(dataFileName, PlFile::Mode::ReadWrite) || !data.resize(0)) return prOpenFailed;
    if (!host.AllocateHostMemory(made.block, window)) return prOutOfMemory;
    auto* buffer = static_cast<unsigned char*>(made.block);
    for (int64_t at = 0; at < length;) {
        const int64_t n = std::min(window, length - at);
        if (!source.readAt(riff.DataOffset + at, buffer, n) || !data.writeAt(at, buffer, n)) return prOpenFailed;
        at += n;
        if (!host.ProgressUpdate(at, length)) return prOpenCancelled;
    }
    // The view says the window at offset 0 is loaded, so it is.
    const int64_t first = std::min(window, length);
    std::memset(buffer + first, riff.Format.BitsPerSample == 8 ? 0x80 : 0x00, static_cast<size_t>(window - first));
    if (first > 0 && !data.readAt(0, buffer, first)) return prOpenFailed;
    return prOK;
}

int32_t PluginOpenFile(THostLink& host, TWaveObjectInfoAndData& wave) {
    const std::string fileName = wave.FileName.str();
    const std::string dataFileName = wave.DataFileName.str();
    TOpenCleanup made(host, dataFileName);

    PlFile source;
    if (const int32_t code = openSource(fileName, source); code != prOK) return code;
    const int64_t fileSize = source.size();
    if (fileSize < 0) return prHeaderReadError;
    TRiffWave riff;
    if (const int32_t code = ReadRiffWave(source, fileSize, riff); code != prOK) return code;

    const TWaveFormatRecord& format = riff.Format;
    // A partial frame at the end cannot be shown or played; it is left out.
    const int64_t length = riff.DataSize - riff.DataSize % format.BlockAlign;
    if (length > kMaxDataBytes) return prOutOfMemory;
    const bool inMemory = length < int64_t(wave.MemoryThreshold);
    const int64_t window = int64_t(format.BlockAlign) << kWindowFramesShift;

    host.ProgressBegin(0, 100, kOpenCaption);
    const int32_t code = inMemory ? loadIntoMemory(host, source, riff, length, made)
                                  : copyIntoDataFile(host, source, riff, length, dataFileName, window, made);
    if (code != prOK) return code;
    host.ProgressEnd();

    if (wave.FileInfoLists)
        for (const TInfoTag& tag : riff.Tags)
            if (VTextList* list = wave.FileInfoLists[tag.List]) list->add(tag.Text);
    host.NotifyFileExtraInformation(wave.WaveIndex, formatSummary(format));

    // Nothing can fail from here on: the description takes the block and the data file.
    wave.InMemory = inMemory;
    wave.Data = made.block;
    wave.DataLength = static_cast<uint32_t>(length);
    wave.BufferSize = static_cast<uint32_t>(inMemory ? length : window);
    wave.Format = format;
    wave.Region = {};
    wave.View.VerticalRange = std::ldexp(1.0, int(format.BitsPerSample) - 1) - 1;
    wave.View.ViewStart = 0;
    wave.View.ViewEnd = wave.DataLength;
    wave.View.ViewLength = wave.DataLength;
    wave.View.ViewData = wave.Data;
    wave.View.ViewWindowOffset = 0;
    wave.View.VerticalOffset = 0;
    made.removeDataFile = inMemory; // a document in memory needs no data file
    made.block = nullptr;
    return prOK;
}

// ---- save

// Tag lines that other file types put into the lists ("FLAC - Artist: name") are saved as the bare value.
std::string tagValue(std::string_view line) {
    for (std::string_view prefix : {"MPC - ", "FLAC - ", "MP3 - "}) {
        if (line.substr(0, prefix.size()) != prefix) continue;
        const size_t colon = line.find(':', prefix.size());
        if (colon == std::string_view::npos) break;
        std::string_view value = line.substr(colon + 1);
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t");
        return first == std::string_view::npos ? std::string() : std::string(value.substr(first, last - first + 1));
    }
    return std::string(line);
}

std::vector<TInfoTag> documentTags(const TWaveObjectInfoAndData& wave) {
    std::vector<TInfoTag> tags;
    if (!wave.FileInfoLists) return tags;
    for (int i = 0; i < kFileInfoListCount; ++i) {
        const VTextList* list = wave.FileInfoLists[i];
        if (!list || list->Count == 0) continue;
        std::string text = tagValue(list->first());
        if (!text.empty()) tags.push_back({i, std::move(text)});
    }
    return tags;
}

int32_t writeSamples(THostLink& host, const TWaveObjectInfoAndData& wave, PlFile& file, int64_t at) {
    const int64_t length = wave.DataLength;
    if (wave.InMemory) {
        const auto* data = static_cast<const unsigned char*>(wave.Data);
        for (int64_t done = 0; done < length;) {
            const int64_t n = std::min(kTransferBytes, length - done);
            if (!file.writeAt(at + done, data + done, n)) return prDataWriteError;
            done += n;
            if (!host.ProgressUpdate(done, length)) return prSaveCancelled;
        }
        return prOK;
    }
    const int64_t window = wave.BufferSize;
    void* buffer = nullptr;
    if (!host.AllocateHostMemory(buffer, window)) return prSaveFailed;
    int32_t code = prOK;
    for (int64_t done = 0; done < length && code == prOK;) {
        const int64_t n = std::min(window, length - done);
        if (!host.ReadHostBlock(wave.WaveIndex, static_cast<uint32_t>(done), buffer)) {
            code = prSaveFailed;
        } else if (!file.writeAt(at + done, buffer, n)) {
            code = prDataWriteError;
        } else {
            done += n;
            if (!host.ProgressUpdate(done, length)) code = prSaveCancelled;
        }
    }
    host.FreeHostMemory(buffer);
    return code;
}

int32_t PluginSaveFile(THostLink& host, const TWaveObjectInfoAndData& wave) {
    if (!IsSupportedFormat(wave.Format)) return prSaveFailed;
    const bool readable = wave.InMemory ? (wave.DataLength == 0 || (wave.Data && wave.DataLength <= wave.BufferSize))
                                        : wave.BufferSize > 0;
    if (!readable) return prSaveFailed;

    TRiffLayout layout;
    if (!BuildRiffWave(wave.Format, documentTags(wave), wave.DataLength, layout)) return prSaveFailed;

    // The old file stays untouched until the new one is complete.
    platform::SafeFileWriter writer(wave.FileName.str());
    if (wave.FileName.empty() || !writer.open()) return prCannotCreateFile;
    PlFile& file = writer.file();
    int64_t at = 0;
    if (!file.writeAt(at, layout.Header.data(), int64_t(layout.Header.size()))) return prHeaderWriteError;
    at += int64_t(layout.Header.size());
    if (!file.writeAt(at, layout.Info.data(), int64_t(layout.Info.size()))) return prChunkWriteError;
    at += int64_t(layout.Info.size());
    if (!file.writeAt(at, layout.DataHeader.data(), int64_t(layout.DataHeader.size()))) return prDataWriteError;
    at += int64_t(layout.DataHeader.size());

    host.ProgressBegin(0, 100, kSaveCaption);
    if (const int32_t code = writeSamples(host, wave, file, at); code != prOK) return code;
    const char pad = 0;
    if (layout.PadByte && !file.writeAt(at + wave.DataLength, &pad, 1)) return prDataWriteError;
    if (!writer.commit()) return prSaveFailed;
    host.ProgressEnd();
    return prOK;
}

// ---- entry

void PluginGetInfo(TPluginInfoRecord& info) {
    info.Instance = &VelmorResources;
    info.InfoVersion = 1;
    info.Flags = pfOpen | pfSave;
    info.FileTypeDescription = "WAV音频(*.wav)";
    info.ExtensionMasks = "*.wav";
    info.MenuGroup = "About I/O Plugins";
    info.MenuCaption = "";
    info.MenuHint = "";
    info.AboutCaption = "I/O PlugIn WAV(*.wav)";
    info.ToolButtonHint = "";
    info.GlyphName = "";
}

void PluginAbout(THostPluginInterfaceRecord& rec) {
    if (rec.Version != kInterfaceVersion || !rec.HostCallback || rec.DataKind != pkAboutData || !rec.Data) {
        rec.Result = 0;
        return;
    }
    auto& about = *static_cast<THostProcAboutData*>(rec.Data);
    std::string version;
    MakeFileVersionString(ownLibraryPath(), version);
    about.AboutName = "PlugIn of file type WAV (*.wav) for Velmor";
    about.AboutVersion = version;
    about.AboutCopyright = "Copyright (C) The Velmor developers";
    about.AboutComment = "PCM 8/16 bits, mono or stereo, with RIFF INFO tags.";
    rec.DataSize = kAboutDataSize;
    rec.HostCallback(rec.Context, hsShowAbout, &rec.Data, &rec.DataSize, &rec.Result);
}

int32_t runOperation(THostPluginInterfaceRecord& rec) {
    const bool open = rec.Operation == poOpen;
    if (!open && rec.Operation != poSave) return 1;
    if (rec.DataKind != pkWaveObject) return prUnsupportedKind;
    if (!rec.Data) return 1;
    auto& wave = *static_cast<TWaveObjectInfoAndData*>(rec.Data);
    THostLink host(rec);
    try {
        return open ? PluginOpenFile(host, wave) : PluginSaveFile(host, wave);
    } catch (const std::bad_alloc&) { return open ? prOutOfMemory : prSaveFailed; }
}

int32_t PluginExecute(THostPluginInterfaceRecord& rec) {
    if (rec.Version != kInterfaceVersion) return 1;
    int32_t code;
    try {
        code = runOperation(rec);
    } catch (...) {
        code = 1; // prOpenFailed and prSaveFailed alike
    }
    rec.Result = code;
    return code == prOK ? 0 : 1;
}

void PluginEntry(int32_t Msg, void* Data, int32_t, int32_t* Result) {
    try {
        switch (Msg) {
        case pmAbout:
            if (Data) PluginAbout(*static_cast<THostPluginInterfaceRecord*>(Data));
            *Result = 0;
            break;
        case pmInitialize:
            *Result = 0;
            break;
        case pmExecute:
            *Result = Data ? PluginExecute(*static_cast<THostPluginInterfaceRecord*>(Data)) : 1;
            break;
        case pmGetInfo:
            if (Data) PluginGetInfo(*static_cast<TPluginInfoRecord*>(Data));
            *Result = 0;
            break;
        default:
            break;
        }
    } catch (...) { *Result = 1; }
}

} // namespace

} // namespace wavio

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(wavio::PluginEntry)
