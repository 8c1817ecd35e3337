#pragma once
// The thumbnail of one clip of the program's clipboard: its wave in small, one stroke per drawn frame from the base
// line (two lanes for stereo), drawn every few frames so that a column holds at most the clip's
// MaxSamplesPerColumn samples. 8- and 16-bit mono and stereo only; anything else is not drawn.

#include "ClipOutlets.h"

#include <QImage>

class QPainter;

namespace velmor {

class TClipThumbnail : public ClipThumbnail {
public:
    void SetSize(int32_t height, int32_t width) override;
    bool Draw(const TInternalClipboard& clip) override;
    // Fills the picture with the colour of a button face.
    void Clear() override;
    // False when there is no picture or the canvas is not active.
    bool Paint(QPainter& canvas) const;

    QImage Image;

private:
    void drawFrames(const TWaveFormatRecord& format, const char* frames, int64_t firstFrame, int64_t count,
                    int64_t step, double framesPerPixel, double scale);
};

// The maker the program hands to the clipboard.
std::unique_ptr<ClipThumbnail> MakeClipThumbnail();

} // namespace velmor
