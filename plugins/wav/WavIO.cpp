// The WAV file plug-in: opens and saves PCM WAV files (8/16-bit, mono or stereo) with their RIFF INFO tags.
#include "File.h"
#include "FileOps.h"
#include "HostLink.h"
#include "MakeFileVersionString.h"
#include "OwnModule.h"
#include "PlugInCaptions.h"
#include "PlugInEntry.h"
#include "PlugInProgress.h"
#include "PluginExports.h"
#include "RiffWave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace wavio = velmor::wavio;

namespace velmor::wavio {

namespace {

using platform::File;
using velmor::sdk::HostLink;
using velmor::sdk::PlugInProgress;

// Pieces in which samples move between file and memory, and between progress reports.
constexpr int64_t kTransferBytes = 0x80000;
// A document kept in its data file is seen through a window of this many frames.
constexpr int kWindowFramesShift = 19;
// The largest data the contract's 32-bit fields can carry with room for a window behind it.
constexpr int64_t kMaxDataBytes = int64_t(INT32_MAX) - (int64_t(4) << kWindowFramesShift);

constexpr const char* kOpenCaption = "正在读取文件";
constexpr const char* kSaveCaption = "正在保存文件";

std::string formatSummary(const TWaveFormatRecord& f) {
    return std::to_string(f.SamplesPerSec) + "Hz," + std::to_string(f.Channels) + " Channels," +
           std::to_string(f.BitsPerSample) + " Bits";
}

// ---- open

// Owns what an open has made until the document takes it: the host block and the data file.
class TOpenCleanup {
public:
    TOpenCleanup(const HostLink& host, std::string dataFileName)
        : host_(host), dataFileName_(std::move(dataFileName)) {}
    ~TOpenCleanup() {
        host_.freeHostMemory(block);
        if (removeDataFile) platform::RemoveFile(dataFileName_);
    }
    void* block = nullptr;
    bool removeDataFile = true;

private:
    const HostLink& host_;
    std::string dataFileName_;
};

int32_t openSource(const std::string& fileName, File& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (fileName.empty() || status.type() == std::filesystem::file_type::not_found) return prFileNotFound;
    // Anything but a regular file (a folder, a pipe that would block) is not opened at all.
    if (ec || status.type() != std::filesystem::file_type::regular) return prCannotOpenFile;
    return file.open(fileName, File::Mode::Read) ? prOK : prCannotOpenFile;
}

int32_t loadIntoMemory(const HostLink& host, PlugInProgress& progress, const File& source, const TRiffWave& riff,
                       int64_t length, TOpenCleanup& made) {
    if (!host.AllocateHostMemory(made.block, length)) return prOutOfMemory;
    auto* block = static_cast<unsigned char*>(made.block);
    for (int64_t at = 0; at < length;) {
        const int64_t n = std::min(kTransferBytes, length - at);
        if (!source.readAt(riff.DataOffset + at, block + at, n)) return prOpenFailed;
        at += n;
        if (progress.ProgressUpdate(at, length)) return prOpenCancelled;
    }
    return prOK;
}

// The samples go from file to file inside the kernel. The data file the host reserved is fresh and empty: cutting
// it to 0 first would make ext4 write the whole file out when it is closed.
int32_t copyIntoDataFile(const HostLink& host, PlugInProgress& progress, const File& source, const TRiffWave& riff,
                         int64_t length, const std::string& dataFileName, int64_t window, TOpenCleanup& made) {
    if (dataFileName.empty()) return prOpenFailed;
    if (platform::createFileExclusive(dataFileName) == platform::CreateResult::Failed) return prOpenFailed;
    File data;
    if (!data.open(dataFileName, File::Mode::ReadWrite)) return prOpenFailed;
    if (!host.AllocateHostMemory(made.block, window)) return prOutOfMemory;
    auto* buffer = static_cast<unsigned char*>(made.block);
    for (int64_t at = 0; at < length;) {
        const int64_t n = std::min(window, length - at);
        if (!platform::copyFileRange(source, riff.DataOffset + at, data, at, n)) return prOpenFailed;
        at += n;
        if (progress.ProgressUpdate(at, length)) return prOpenCancelled;
    }
    // Whatever an earlier file of that name held beyond the samples goes.
    const int64_t size = data.size();
    if (size < 0 || (size > length && !data.resize(length))) return prOpenFailed;
    // The view says the window at offset 0 is loaded, so it is.
    const int64_t first = std::min(window, length);
    std::memset(buffer + first, riff.Format.BitsPerSample == 8 ? 0x80 : 0x00, static_cast<size_t>(window - first));
    if (first > 0 && !data.readAt(0, buffer, first)) return prOpenFailed;
    return prOK;
}

int32_t PluginOpenFile(const THostPluginInterfaceRecord& rec, TWaveObjectInfoAndData& wave) {
    const HostLink host(rec);
    PlugInProgress progress(rec);
    const std::string fileName = wave.FileName.str();
    const std::string dataFileName = wave.DataFileName.str();
    TOpenCleanup made(host, dataFileName);

    File source;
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

    progress.ProgressBegin(0, 100, kOpenCaption);
    const int32_t code = inMemory ? loadIntoMemory(host, progress, source, riff, length, made)
                                  : copyIntoDataFile(host, progress, source, riff, length, dataFileName, window, made);
    if (code != prOK) return code;
    progress.ProgressEnd();

    if (wave.FileInfoLists)
        for (const TInfoTag& tag : riff.Tags)
            if (VTextList* list = wave.FileInfoLists[tag.List]) list->add(tag.Text);
    host.notifyFileExtraInformation(wave.WaveIndex, formatSummary(format));
    if (riff.DataSize < riff.DeclaredDataSize)
        host.showMessage(mkWarning, velmor::sdk::kWarningCaption,
                         "文件不完整（可能是录音时中断）：\n" + fileName + "\n文件头记载 " +
                             std::to_string(riff.DeclaredDataSize) + " 字节音频数据，文件中只有 " +
                             std::to_string(riff.DataSize) + " 字节，已打开其中完整的部分。");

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

int32_t writeSamples(const HostLink& host, PlugInProgress& progress, const TWaveObjectInfoAndData& wave, File& file,
                     int64_t at) {
    const int64_t length = wave.DataLength;
    if (wave.InMemory) {
        const auto* data = static_cast<const unsigned char*>(wave.Data);
        for (int64_t done = 0; done < length;) {
            const int64_t n = std::min(kTransferBytes, length - done);
            if (!file.writeAt(at + done, data + done, n)) return prDataWriteError;
            done += n;
            if (progress.ProgressUpdate(done, length)) return prSaveCancelled;
        }
        return prOK;
    }
    const int64_t window = wave.BufferSize;
    void* buffer = nullptr;
    if (!host.AllocateHostMemory(buffer, window)) return prSaveFailed;
    int32_t code = prOK;
    for (int64_t done = 0; done < length && code == prOK;) {
        const int64_t n = std::min(window, length - done);
        if (!host.ReadBlock(wave.WaveIndex, static_cast<uint32_t>(done), buffer)) {
            code = prSaveFailed;
        } else if (!file.writeAt(at + done, buffer, n)) {
            code = prDataWriteError;
        } else {
            done += n;
            if (progress.ProgressUpdate(done, length)) code = prSaveCancelled;
        }
    }
    host.freeHostMemory(buffer);
    return code;
}

int32_t PluginSaveFile(const THostPluginInterfaceRecord& rec, const TWaveObjectInfoAndData& wave) {
    if (!IsSupportedFormat(wave.Format)) return prSaveFailed;
    const bool readable = wave.InMemory ? (wave.DataLength == 0 || (wave.Data && wave.DataLength <= wave.BufferSize))
                                        : wave.BufferSize > 0;
    if (!readable) return prSaveFailed;

    TRiffLayout layout;
    if (!BuildRiffWave(wave.Format, documentTags(wave), wave.DataLength, layout)) return prSaveFailed;

    // The old file stays untouched until the new one is complete.
    platform::SafeFileWriter writer(wave.FileName.str());
    if (wave.FileName.empty() || !writer.open()) return prCannotCreateFile;
    File& file = writer.file();
    int64_t at = 0;
    if (!file.writeAt(at, layout.Header.data(), int64_t(layout.Header.size()))) return prHeaderWriteError;
    at += int64_t(layout.Header.size());
    if (!file.writeAt(at, layout.Info.data(), int64_t(layout.Info.size()))) return prChunkWriteError;
    at += int64_t(layout.Info.size());
    if (!file.writeAt(at, layout.DataHeader.data(), int64_t(layout.DataHeader.size()))) return prDataWriteError;
    at += int64_t(layout.DataHeader.size());

    const HostLink host(rec);
    PlugInProgress progress(rec);
    progress.ProgressBegin(0, 100, kSaveCaption);
    if (const int32_t code = writeSamples(host, progress, wave, file, at); code != prOK) return code;
    const char pad = 0;
    if (layout.PadByte && !file.writeAt(at + wave.DataLength, &pad, 1)) return prDataWriteError;
    // fsync takes a while on a long file: the host's window keeps its turns meanwhile.
    if (!writer.commit([&host] { host.processMessages(); })) return prSaveFailed;
    progress.ProgressEnd();
    return prOK;
}

// ---- entry

void describe(TPluginInfoRecord& info) {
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

void about(THostProcAboutData& about) {
    std::string version;
    MakeFileVersionString(velmor::sdk::ownModulePath(), version);
    about.AboutName = "PlugIn of file type WAV (*.wav) for Velmor";
    about.AboutVersion = version;
    about.AboutCopyright = "Copyright (C) The Velmor developers";
    about.AboutComment = "PCM 8/16 bits, mono or stereo, with RIFF INFO tags.";
}

int32_t execute(velmor::sdk::ExecuteCall& call) {
    if (!call.wave) return 1;
    switch (call.rec.Operation) {
    case poOpen:
        return PluginOpenFile(call.rec, *call.wave);
    case poSave:
        return PluginSaveFile(call.rec, *call.wave);
    default:
        return 1;
    }
}

constexpr velmor::sdk::EntryHandlers kWavEntry{.describe = describe, .about = about, .execute = execute};

} // namespace

} // namespace velmor::wavio

VLM_PLUGIN_RESOURCES(VLM_SIGNATURE(1))
VLM_PLUGIN_ENTRIES(velmor::sdk::entry<wavio::kWavEntry>)
