#pragma once
// One clip of the program's own audio clipboard: a block of PCM with its format, in memory or, from a size on, in a
// temporary file; a thumbnail of its wave; a preview through the buffered wave output.

#include "VelmorPlugInCommon.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QPainter;

namespace velmor {

class Prompts;
class TWaveOut;

class TInternalClipboard {
public:
    // Result codes of the paste and mix operations.
    enum : int32_t { kDone = 0, kFormatDiffers = 1, kEmpty = 2, kFailed = 3 };

    explicit TInternalClipboard(Prompts& prompts);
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
    bool PaintThumbnail(QPainter& canvas);
    void ClearThumbnail();

    // Parent owns the player while it plays; OnPreviewChange is called when previewing starts and when it stops.
    bool PlayPreview(QObject* parent, std::function<void()> onPreviewChange);
    bool PausePreview();
    bool StopPreview();

    void SetDivideMix(bool value) { DivideMix = value; }
    void SetTempDir(const std::string& folder) { TempDir = folder; }
    void SetThreshold(int32_t kb) { ThresholdKB = kb; }
    void SetDevice(int32_t deviceNumber) { DeviceNumber = deviceNumber; }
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
    QImage Thumbnail;
    int32_t ThumbWidth = 0;
    int32_t ThumbHeight = 0;
    int32_t MaxSamplesPerColumn = 1;
    TWaveOut* FWaveOut = nullptr;
    int32_t DeviceNumber = -1;
    bool Previewing = false;
    bool PreviewPaused = false;
    int64_t Remaining = 0;
    std::function<void()> OnPreviewChange;

private:
    bool MakeClipFile();
    bool FillFromFile(int fd, int64_t offset, int64_t size);
    int32_t CheckPaste(const TWaveFormatRecord& format);
    // A clip whose file can no longer be read is empty, and its file goes.
    void MarkEmpty();
    int64_t PieceSize() const;
    std::vector<char> PieceBuffer(int64_t size) const;
    bool ReadClip(int64_t position, void* buffer, int64_t length) const;
    int32_t PreviewNeedData(char* buffer, int32_t size);
    void DrawFrames(const char* frames, int64_t firstFrame, int64_t count, int64_t step, double framesPerPixel,
                    double scale);
    void error(const char* text, const char* caption = "");

    Prompts& prompts_;
    bool inPreviewStopped_ = false;
};

} // namespace velmor
