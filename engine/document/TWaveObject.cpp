/*
 * Holds one document's audio either as a single malloc block in memory or, above a size threshold,
 * in a temporary data file, with FData holding a window of kWindowFrames frames from it. takeData
 * checks a new data set (format, length, buffer, file) and installs it. LoadRawFile,
 * LoadFromTempFile and the copy routines build that set and pass it in; UpdateViewToWholeData then
 * resets the view. transferWindow moves bytes between a buffer and the data file, and
 * FWindowOffset records which window FData holds. Play gives a PlayEngine pointers to this
 * object's flags, region, view and format, and its thread reads the data through ReadBlock.
 */
#include "TWaveObject.h"

#include "File.h"
#include "Prompts.h"
#include "TempFileNameGen.h"
#include "UiTurns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmor {

using platform::File;

namespace {

// Frees its block on every return path. A size of zero or less allocates nothing, so callers
// testing p also refuse an empty size.
struct MallocBlock {
    void* p = nullptr;
    explicit MallocBlock(int64_t size) : p(size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr) {}
    ~MallocBlock() { std::free(p); }
};

} // namespace

TWaveObject::TWaveObject(Prompts& prompts) : prompts_(prompts) {
    // Describe hands out this array, so outside code receives pointers straight into this object's
    // own lists.
    for (int i = 0; i < kFileInfoListCount; ++i) FInfoListPointers[i] = &FInfoLists[i];
}

TWaveObject::~TWaveObject() {
    std::free(FData);
    for (auto& list : FInfoLists) list.dispose();
}

void TWaveObject::error(const char* text, const char* caption) {
    // The play thread reads through ReadBlock: it must never open a box.
    if (std::this_thread::get_id() == owner_) prompts_.message(caption, text, PromptIcon::Error);
}

void TWaveObject::Reset(int32_t waveIndex) {
    FWaveIndex = waveIndex;
    FUntitled = true;
    FSaved = true;
    FPlaying = false;
    FStopping = false;
    FPaused = false;
    FFileName = kUntitled;
    FInMemory = true;
    FDataLength = 0;
    std::free(FData);
    FData = nullptr;
    FBufferSize = 0;
    FDataFileName.clear();
    FDataFileSize = 0;
    FFormat = {};
    FRegion = {};
    FView = {};
    // FView was just cleared, so its data pointer is set again to match the now null FData.
    FView.ViewData = FData;
    FWindowOffset = -1;
    CreateInfoLists();
    FOnPlayStateChange = nullptr;
}

void TWaveObject::CreateInfoLists() {
    for (auto& list : FInfoLists) list.clear();
}

void TWaveObject::FreeInfoLists() {
    for (auto& list : FInfoLists) list.dispose();
}

void TWaveObject::UpdateViewToWholeData() {
    FRegion = {};
    FView.ViewStart = 0;
    FView.ViewEnd = static_cast<uint32_t>(FDataLength);
    FView.ViewLength = static_cast<uint32_t>(FDataLength);
    FView.ViewData = FData;
    FView.ViewWindowOffset = 0;
    // VerticalRange is the largest positive sample value: 2^(bits-1) - 1, for example 32767 for 16
    // bits, or 0 when BitsPerSample is 0.
    FView.VerticalRange = FFormat.BitsPerSample ? std::ldexp(1.0, int(FFormat.BitsPerSample) - 1) - 1 : 0;
    FView.VerticalOffset = 0;
}

bool TWaveObject::loadIntoMemory(File& file, int64_t size) {
    // Rounds up to whole frames: 10 bytes with BlockAlign 4 gives 12. The last frame, bytes 8..11,
    // is zeroed, and the read then fills bytes 0..9, leaving 10 and 11 at zero.
    const int64_t block = RoundUpToFrame(size, FFormat.BlockAlign);
    auto* data = static_cast<uint8_t*>(block > 0 ? std::malloc(static_cast<size_t>(block)) : nullptr);
    if (block > 0 && !data) {
        error("内存不足！无法打开文件！");
        return false;
    }
    // An incomplete last frame is completed with zeros.
    if (block > size) std::memset(data + block - FFormat.BlockAlign, 0, FFormat.BlockAlign);
    if (size > 0 && !file.readAt(0, data, size)) {
        std::free(data);
        error("读取文件出错");
        return false;
    }
    // On success FData owns the block; a refused takeData leaves it here to be freed.
    if (takeData(FFormat, {true, block, data, block, {}})) return true;
    std::free(data);
    return false;
}

bool TWaveObject::copyIntoNewDataFile(File& source, int64_t size, const std::string& tempDir) {
    std::string name;
    if (!MakeTempFileName(tempDir, "QZ_", "TMP", 5, name)) {
        error("无法创建临时文件！");
        return false;
    }
    // This buffer serves first for the copy and then as the window, so its size is BlockAlign *
    // kWindowFrames.
    const int64_t window = FFormat.BlockAlign * kWindowFrames;
    const int64_t rounded = RoundUpToFrame(size, FFormat.BlockAlign);
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(window)));
    File target;
    // A failed malloc or open sets ok to false before the loop, so nothing is copied and the
    // cleanup below removes the file.
    bool ok = buffer && target.open(name, File::Mode::ReadWrite);
    for (int64_t at = 0; ok && at < size; at += window) {
        const int64_t n = std::min(window, size - at);
        if (!source.readAt(at, buffer, n)) {
            error("读取文件出错");
            ok = false;
        } else if (!target.writeAt(at, buffer, n)) {
            error("临时文件写入错误！");
            ok = false;
        }
    }
    // A partial last frame is completed with zeros, so every position stays a whole frame.
    if (ok && !target.resize(rounded)) {
        error("临时文件写入错误！");
        ok = false;
    }
    target.close();
    // If takeData accepts, the buffer becomes FData; on any failure both the buffer and the
    // temporary file are removed.
    if (!ok || !takeData(FFormat, {false, rounded, buffer, window, name})) {
        std::free(buffer);
        platform::RemoveFile(name);
        return false;
    }
    // takeData set FWindowOffset to 0, so the first frames are read into the window here.
    return LoadWindow(0);
}

bool TWaveObject::LoadRawFile(const std::string& fileName, const std::string& tempDir) {
    // An object that already holds data refuses, so the data it holds is never replaced here.
    if (FData) return false;
    if (!IsValidWaveFormat(FFormat)) {
        error("音频格式无效！");
        return false;
    }
    File file;
    if (!file.open(fileName, File::Mode::Read)) {
        error("无法打开文件");
        return false;
    }
    const int64_t size = file.size();
    if (size < 0) {
        error("读取文件出错");
        return false;
    }
    if (size > kMaxDocumentBytes) {
        error("文件太大，无法打开！");
        return false;
    }
    // Files larger than the threshold go to a temporary file; a size equal to it stays in memory.
    // For example, 1024 KB gives 1048576 bytes.
    const bool ok = size > FMemoryThreshold ? copyIntoNewDataFile(file, size, tempDir) : loadIntoMemory(file, size);
    if (ok) UpdateViewToWholeData();
    return ok;
}

bool TWaveObject::SaveRawFile(const std::string& fileName) {
    // An empty in-memory document has a null FData and still saves as an empty file; null data is
    // refused in every other case.
    if (!FData && !(FInMemory && FDataLength == 0)) return false;
    platform::SafeFileWriter writer(fileName);
    if (!writer.open()) {
        error("无法创建文件");
        return false;
    }
    if (FInMemory) {
        if (FDataLength > 0 && !writer.file().writeAt(0, FData, FDataLength)) return false;
        return writer.commit();
    }
    // The window may hold changes not yet in the data file, so it is written back first; an offset
    // of -1 means no window is loaded.
    if (FWindowOffset >= 0 && !StoreWindow(FWindowOffset)) return false;
    File data;
    if (!data.open(FDataFileName, File::Mode::Read)) {
        error("临时文件打开错误！");
        return false;
    }
    // A separate buffer of the window's size does the copy, so FData keeps its window.
    MallocBlock buffer(FBufferSize);
    if (!buffer.p) return false;
    for (int64_t at = 0; at < FDataFileSize; at += FBufferSize) {
        const int64_t n = std::min(FBufferSize, FDataFileSize - at);
        if (!data.readAt(at, buffer.p, n)) {
            error("临时文件读取错误！");
            return false;
        }
        if (!writer.file().writeAt(at, buffer.p, n)) return false;
    }
    return writer.commit();
}

int64_t TWaveObject::thresholdBytes(int64_t thresholdKB) {
    // Clamps in KB before multiplying, so the bytes stay within int32: INT32_MAX / 1024 = 2097151,
    // and that times 1024 is 2147482624.
    return std::clamp<int64_t>(thresholdKB, 0, INT32_MAX / 1024) * 1024;
}

bool TWaveObject::OpenRaw(int64_t thresholdKB, const std::string& tempDir, const std::string& fileName) {
    FMemoryThreshold = thresholdBytes(thresholdKB);
    if (!LoadRawFile(fileName, tempDir)) return false;
    FFileName = fileName;
    FUntitled = false;
    return true;
}

bool TWaveObject::SaveRaw(const std::string& fileName) {
    // FSaved follows the last attempt, so a failed save marks the document unsaved; the name
    // changes only on success.
    FSaved = SaveRawFile(fileName);
    if (FSaved) FFileName = fileName;
    return FSaved;
}

bool TWaveObject::LoadFromTempFile(int64_t thresholdKB) {
    FMemoryThreshold = thresholdBytes(thresholdKB);
    // The current buffer is dropped before FDataFileName is read again as the document's data.
    std::free(FData);
    FData = nullptr;
    FBufferSize = 0;
    FDataLength = 0;
    if (!IsValidWaveFormat(FFormat)) {
        error("音频格式无效！");
        return false;
    }
    File file;
    if (!file.open(FDataFileName, File::Mode::ReadWrite)) {
        error("临时文件打开错误！");
        return false;
    }
    const int64_t size = file.size();
    if (size < 0 || size > kMaxDocumentBytes) {
        error(size < 0 ? "临时文件读取错误！" : "文件太大，无法打开！");
        return false;
    }
    // A size equal to the threshold stays in the file here, while LoadRawFile would load it into
    // memory.
    if (size < FMemoryThreshold) {
        // The name is copied first because takeData clears FDataFileName for in-memory data; the
        // file is removed only after its data is in memory.
        const std::string dataFile = FDataFileName;
        if (!loadIntoMemory(file, size)) return false;
        file.close();
        platform::RemoveFile(dataFile);
    } else {
        const int64_t rounded = RoundUpToFrame(size, FFormat.BlockAlign);
        // The data file remains the document, so the file itself is grown to whole frames.
        // takeData also requires the file to be at least Length bytes long.
        if (rounded != size && !file.resize(rounded)) {
            error("临时文件写入错误！");
            return false;
        }
        file.close();
        const int64_t window = FFormat.BlockAlign * kWindowFrames;
        void* buffer = std::malloc(static_cast<size_t>(window));
        if (!buffer || !takeData(FFormat, {false, rounded, buffer, window, FDataFileName})) {
            std::free(buffer);
            return false;
        }
        if (!LoadWindow(0)) return false;
    }
    UpdateViewToWholeData();
    return true;
}

bool TWaveObject::transferWindow(int64_t offset, void* buffer, bool write) {
    // An offset equal to FDataFileSize is allowed: available is then 0, a read gives pure silence
    // and a write writes nothing.
    if (FInMemory || !buffer || offset < 0 || offset > FDataFileSize) return false;
    File file;
    if (!file.open(FDataFileName, write ? File::Mode::ReadWrite : File::Mode::Read)) {
        error("临时文件打开错误！");
        return false;
    }
    // Writes stop at the end of the data file, so the file never grows here.
    const int64_t available = std::min(FBufferSize, FDataFileSize - offset);
    if (write) {
        if (!file.writeAt(offset, buffer, available)) {
            error("临时文件写入错误！");
            return false;
        }
        return true;
    }
    // A window that runs past the end is filled with silence first; for example, with FBufferSize
    // 4096 and 1000 bytes left, the last 3096 bytes stay silent.
    if (available < FBufferSize) std::memset(buffer, SilenceByte(FFormat), static_cast<size_t>(FBufferSize));
    if (!file.readAt(offset, buffer, available)) {
        error("临时文件读取错误！");
        return false;
    }
    return true;
}

bool TWaveObject::LoadWindow(int64_t offset) {
    if (!transferWindow(offset, FData, false)) return false;
    FWindowOffset = offset;
    return true;
}

bool TWaveObject::StoreWindow(int64_t offset) {
    if (!transferWindow(offset, FData, true)) return false;
    FWindowOffset = offset;
    return true;
}

bool TWaveObject::ReadBlock(int64_t offset, void* buffer) {
    if (!transferWindow(offset, buffer, false)) return false;
    // Any buffer may be filled, but FWindowOffset moves only when the buffer is FData, so the play
    // thread's own buffers leave the window record alone.
    if (buffer == FData) FWindowOffset = offset;
    return true;
}

bool TWaveObject::WriteBlock(int64_t offset, const void* buffer) {
    if (!transferWindow(offset, const_cast<void*>(buffer), true)) return false;
    if (buffer == FData) FWindowOffset = offset;
    return true;
}

bool TWaveObject::FreeData() {
    StopAndWait();
    std::free(FData);
    FData = nullptr;
    // Only file-backed data owns a data file to delete; for in-memory data takeData left the name
    // empty.
    if (!FInMemory && !FDataFileName.empty()) platform::RemoveFile(FDataFileName);
    FreeInfoLists();
    return true;
}

bool TWaveObject::MoveFileData(File& file, int64_t from, int64_t to, int64_t length) {
    if (FInMemory || from < 0 || to < 0 || length < 0) return false;
    if (length == 0 || from == to) return true;
    // Pieces of about two seconds, rounded down to whole frames and at least one frame long; for
    // example, AvgBytesPerSec 176400 gives pieces of 352800 bytes.
    const int64_t piece = std::max<int64_t>(RoundDownToFrame(2 * int64_t(FFormat.AvgBytesPerSec), FFormat.BlockAlign),
                                            std::max<uint32_t>(FFormat.BlockAlign, 1));
    MallocBlock buffer(std::min(piece, length));
    if (!buffer.p) return false;
    // Moving towards the end copies from the back, so overlapping ranges are not overwritten before they are read.
    const bool backwards = to > from;
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min(piece, length - done);
        // Backwards, with length 10 and piece 4, the pieces start at 6, 2 and 0, the last one 2
        // bytes long.
        const int64_t at = backwards ? length - done - n : done;
        if (!file.readAt(from + at, buffer.p, n) || !file.writeAt(to + at, buffer.p, n)) return false;
        done += n;
        UiTurns::Give();
    }
    return true;
}

bool TWaveObject::takeData(const TWaveFormatRecord& format, const WaveData& data, FrameCheck frames) {
    // Every check comes before any member changes, so a refused data set leaves the object as it
    // was. Only FrameCheck::Now demands whole frames, and file-backed data needs its file to be at
    // least Length bytes long.
    if (!IsValidWaveFormat(format) || data.Length < 0 || data.Length > kMaxDocumentBytes || data.BufferSize < 0 ||
        data.BufferSize > INT32_MAX)
        return false;
    const uint32_t align = format.BlockAlign;
    if (frames == FrameCheck::Now && data.Length % align != 0) return false;
    if (data.InMemory) {
        if ((data.Length > 0 && !data.Data) || data.BufferSize < data.Length) return false;
    } else if (!data.Data || data.BufferSize == 0 || (frames == FrameCheck::Now && data.BufferSize % align != 0) ||
               platform::FileSizeOf(data.DataFileName) < data.Length) {
        return false;
    }
    // Installing the same window buffer again keeps FWindowOffset, because that buffer still holds
    // its window; any other change resets it to 0 for a file or -1 for memory.
    const bool sameWindow = !data.InMemory && !FInMemory && data.Data == FData;
    FFormat = format;
    FInMemory = data.InMemory;
    FDataLength = data.Length;
    FDataFileSize = data.InMemory ? 0 : data.Length;
    FData = static_cast<uint8_t*>(data.Data);
    FBufferSize = data.BufferSize;
    FDataFileName = data.InMemory ? std::string() : data.DataFileName;
    if (!sameWindow) FWindowOffset = data.InMemory ? -1 : 0;
    ++FDataVersion;
    return true;
}

WaveData TWaveObject::currentData() const {
    return {FInMemory, FDataLength, FData, FBufferSize, FInMemory ? std::string() : FDataFileName};
}

bool TWaveObject::Describe(TWaveObjectInfoAndData& out) const {
    // Sizes are narrowed to 32 bits, so a value out of range refuses the whole description.
    if (FDataLength < 0 || FDataLength > kMaxDocumentBytes || FBufferSize < 0 || FBufferSize > INT32_MAX) return false;
    out.WaveIndex = FWaveIndex;
    out.InMemory = FInMemory;
    out.DataLength = static_cast<uint32_t>(FDataLength);
    out.Data = FData;
    out.BufferSize = static_cast<uint32_t>(FBufferSize);
    out.MemoryThreshold = static_cast<uint32_t>(std::clamp<int64_t>(FMemoryThreshold, 0, INT32_MAX));
    out.Region = FRegion;
    out.View = FView;
    out.Format = FFormat;
    out.FileName = FFileName;
    out.DataFileName = FDataFileName;
    out.FileInfoLists = const_cast<VTextList**>(FInfoListPointers.data());
    return true;
}

bool TWaveObject::Play(PlayEngine* engine, int32_t deviceNumber, bool withPositionThread, int32_t viewFormat,
                       std::function<void()> onPlayStateChange) {
    // For example, an empty document with SelStart 0 is refused.
    if (int64_t(FRegion.SelStart) >= FDataLength) return false;
    // Neither the shared state nor the flags of a playback still running are touched by a refused start.
    if (!engine || engine->Busy()) return false;
    // The state is set to starting before the engine gets the request; every later failure sets it
    // to ended so it does not stay at starting.
    SetPlayState(plsStarting);
    FOnPlayStateChange = std::move(onPlayStateChange);
    PlayRequest request;
    request.DeviceNumber = deviceNumber;
    request.WithPositionThread = withPositionThread;
    request.ViewFormat = viewFormat;
    if (!Describe(request.Info)) {
        SetPlayState(plsEnded);
        return false;
    }
    // Names and info lists are blanked in the engine's copy. The engine gets the data through
    // ReadBlock and live pointers to members, so this object must outlive the playback.
    request.Info.FileName = VStr();
    request.Info.DataFileName = VStr();
    request.Info.FileInfoLists = nullptr;
    request.Playing = &FPlaying;
    request.Stopping = &FStopping;
    request.Paused = &FPaused;
    request.ReadBlock = [this](int64_t offset, void* buffer) { return ReadBlock(offset, buffer); };
    request.Region = &FRegion;
    request.View = &FView;
    request.Format = &FFormat;
    request.OnPlayStateChange = FOnPlayStateChange;
    playEngine_ = engine;
    if (!engine->Start(request)) {
        SetPlayState(plsEnded);
        return false;
    }
    return true;
}

bool TWaveObject::SetViewFormat(int32_t viewFormat) {
    return playEngine_ && FPlaying && playEngine_->SetViewFormat(viewFormat);
}

bool TWaveObject::PauseResume() {
    // Once the play loop has ended the device is being closed: a pause then would hold the state at 3 for ever.
    if (!FPlaying || FStopping || !playEngine_) return false;
    const bool resume = FPaused;
    bool ok;
    {
        // The device call and the new state are made under one lock, so no other writer can put a
        // state between them.
        std::lock_guard<std::mutex> lock(PlayStateLock);
        ok = resume ? playEngine_->RestartDevice() : playEngine_->PauseDevice();
        if (ok) PlayState.store(resume ? plsPlaying : plsPaused);
    }
    if (!ok) {
        error("无法暂停/恢复播放", kFatalErrorCaption);
        return false;
    }
    // FPaused and the callback change only after the device has accepted the request.
    FPaused = !resume;
    if (FOnPlayStateChange) FOnPlayStateChange();
    return true;
}

bool TWaveObject::Stop() {
    if (!FPlaying || FStopping) return false;
    // This only raises the shared request and returns at once; StopAndWait is the call that waits.
    PlayStopRequested = true;
    return true;
}

bool TWaveObject::StopAndWait(int timeoutMs) {
    // The play thread reads the data from before it sets FPlaying until it has closed the device.
    if (!playEngine_ || !playEngine_->BusyWith(&FPlaying)) return true;
    return playEngine_->StopAndWait(timeoutMs);
}

} // namespace velmor
