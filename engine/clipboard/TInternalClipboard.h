#pragma once
// One clip of the program's own audio clipboard: a block of PCM with its format, in memory or, from a size on, in a
// temporary file; a thumbnail of its wave and a preview, both through the outlets the program hands in.

#include "ClipOutlets.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
namespace velmor::platform {
class File;
}

namespace velmor {

class Prompts;

class TInternalClipboard {
public:
    // Result codes of the paste and mix operations.
    enum : int32_t { kDone = 0, kFormatDiffers = 1, kEmpty = 2, kFailed = 3 };

    explicit TInternalClipboard(Prompts& prompts, const ClipOutlets& outlets = {});
    ~TInternalClipboard();
    TInternalClipboard(const TInternalClipboard&) = delete;
    TInternalClipboard& operator=(const TInternalClipboard&) = delete;

    void Clear();
    void GetFormat(TWaveFormatRecord& format) const { format = FFormat; }
    int64_t GetDataSize() const { return InMemory ? DataSize : FileSize; }

    bool CopyFromMemory(const TWaveFormatRecord& format, const void* data, int64_t offset, int64_t size);
    bool CopyFromFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset, int64_t size);
    int32_t PasteToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset);
    int32_t PasteToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset);
    int32_t MixToMemory(const TWaveFormatRecord& format, void* buffer, int64_t offset, int64_t size);
    int32_t MixToFile(const TWaveFormatRecord& format, const std::string& fileName, int64_t offset, int64_t size);

    bool DrawThumbnail();
    void ClearThumbnail();
    ClipThumbnail* Thumbnail() const { return thumbnail_.get(); }
    // Length bytes of the clip from position on; false when they are not all there or the clip file cannot be read.
    bool ReadClip(int64_t position, void* buffer, int64_t length) const;

    // Parent owns the player while it plays; OnPreviewChange is called when previewing starts and when it stops.
    bool PlayPreview(QObject* parent, std::function<void()> onPreviewChange);
    bool PausePreview();
    bool StopPreview();

    void SetDivideMix(bool value) { DivideMix = value; }
    void SetTempDir(const std::string& folder) { TempDir = folder; }
    void SetThreshold(int32_t kb) { ThresholdKB = kb; }
    void SetDevice(int32_t deviceNumber) { DeviceNumber = deviceNumber; }
    void SetPlayerMaker(std::function<ClipPlayer*(QObject* parent)> maker) { makePlayer_ = std::move(maker); }
    void SetMaxSamplesPerColumn(int32_t value) { MaxSamplesPerColumn = value; }
    void SetThumbnailSize(int32_t height, int32_t width);

    bool DivideMix = false;
    bool HasData = false;
    bool InMemory = true;
    std::vector<char> Data;
    int64_t DataSize = 0;
    std::string FileName;
    int64_t FileSize = 0;
    std::string TempDir;
    int32_t ThresholdKB = 0; // 0 until set: an unconfigured clip always goes to a file
    TWaveFormatRecord FFormat{};
    int32_t MaxSamplesPerColumn = 1;
    ClipPlayer* FWaveOut = nullptr;
    int32_t DeviceNumber = -1;
    bool Previewing = false;
    bool PreviewPaused = false;
    int64_t Remaining = 0;
    std::function<void()> OnPreviewChange;

private:
    bool MakeClipFile();
    bool FillFromFile(const platform::File& source, int64_t offset, int64_t size);
    // The clip becomes size bytes: in memory by toMemory below the threshold, else in a new clip file by toFile.
    // Each tells the user of its own failure; after one the clipboard is empty.
    bool TakeClip(int64_t size, const std::function<bool()>& toMemory, const std::function<bool()>& toFile);
    int32_t CheckPaste(const TWaveFormatRecord& format);
    // A clip whose file can no longer be read is empty, and its file goes.
    void MarkEmpty();
    // The clip file for reading; when it cannot be opened, the box says so and the clipboard is empty.
    bool OpenClipFile(platform::File& file);
    int64_t PieceSize() const;
    std::vector<char> PieceBuffer(int64_t size) const;
    int32_t PreviewNeedData(char* buffer, int32_t size);
    void error(const char* text, const char* caption = "");

    Prompts& prompts_;
    std::function<ClipPlayer*(QObject* parent)> makePlayer_;
    std::unique_ptr<ClipThumbnail> thumbnail_;
};

} // namespace velmor
