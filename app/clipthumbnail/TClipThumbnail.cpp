/*
 * Draws a clip's wave into an RGB32 QImage and paints that image onto a canvas. SetSize creates
 * the image. Clear fills it with a button-face colour. Draw reads the clip's PCM bytes in pieces
 * of about two seconds and draws a vertical stroke from a base line for each sampled frame. Paint
 * copies the image to an active canvas. With a null image, Clear does nothing and Draw and Paint
 * return false, so SetSize must come first.
 */
#include "TClipThumbnail.h"

#include "Rounding.h"
#include "TInternalClipboard.h"
#include "UiTurns.h"
#include "WaveFormatRules.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmor {

namespace {

constexpr QRgb kSilver = 0xFFC0C0C0, kBlue = 0xFF0000FF, kTeal = 0xFF008080, kAqua = 0xFF00FFFF, kYellow = 0xFFFFFF00,
               kButtonFace = 0xFFF0F0F0;
// A byte count used when the format gives no byte rate; PieceSize rounds it down to whole frames.
constexpr int64_t kFallbackPiece = 65536;

// 8-bit samples are unsigned and are shifted to be centred on 0, so 0..255 becomes -128..127. Any
// other depth is read as a 16-bit value in the machine's byte order.
int32_t SampleAt(const char* frame, int channel, uint32_t bits) {
    if (bits == 8) return int32_t(uint8_t(frame[channel])) - 128;
    int16_t v;
    std::memcpy(&v, frame + 2 * channel, 2);
    return v;
}

// A stroke from the base line toward y, the end pixel left out, as a line drawn with move-to and line-to.
void Stroke(QImage& image, int x, int from, int to, QRgb colour) {
    // A column outside the image draws nothing, and each pixel outside the height is skipped.
    if (x < 0 || x >= image.width()) return;
    const int step = to > from ? 1 : -1;
    for (int y = from; y != to; y += step)
        if (y >= 0 && y < image.height()) image.setPixel(x, y, colour);
}

void Across(QImage& image, int y, QRgb colour) {
    if (y < 0 || y >= image.height()) return;
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colour);
}

// Two seconds of audio, whole frames.
int64_t PieceSize(const TWaveFormatRecord& format) {
    // A BlockAlign of 0 is treated as 1, which avoids a division by zero.
    const uint32_t align = std::max<uint32_t>(format.BlockAlign, 1);
    const int64_t piece = 2 * int64_t(format.AvgBytesPerSec) / align * align;
    return piece > 0 ? piece : kFallbackPiece / align * align;
}

} // namespace

void TClipThumbnail::SetSize(int32_t height, int32_t width) { Image = QImage(width, height, QImage::Format_RGB32); }

void TClipThumbnail::Clear() {
    if (Image.isNull()) return;
    const QRgb face = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                          ? QGuiApplication::palette().color(QPalette::Button).rgb()
                          : kButtonFace;
    Image.fill(face);
}

bool TClipThumbnail::Paint(QPainter& canvas) const {
    if (Image.isNull() || !canvas.isActive()) return false;
    canvas.drawImage(0, 0, Image);
    return true;
}

void TClipThumbnail::drawFrames(const TWaveFormatRecord& format, const char* frames, int64_t firstFrame, int64_t count,
                                int64_t step, double framesPerPixel, double scale) {
    const int32_t c = Image.height() / 2, q = c / 2;
    const uint32_t align = format.BlockAlign, bits = format.BitsPerSample;
    // f is the first multiple of step at or after firstFrame, so the sampled frames fall on the
    // same global indices wherever a piece starts.
    int64_t f = (firstFrame + step - 1) / step * step;
    for (; f < firstFrame + count; f += step) {
        const char* frame = frames + (f - firstFrame) * align;
        const int x = int(RoundHalfEven(double(f) / framesPerPixel));
        if (format.Channels == 2) {
            Stroke(Image, x, q, q - int(RoundHalfEven(SampleAt(frame, 0, bits) / scale)), kTeal);
            Stroke(Image, x, 3 * q, 3 * q - int(RoundHalfEven(SampleAt(frame, 1, bits) / scale)), kBlue);
        } else {
            Stroke(Image, x, c, c - int(RoundHalfEven(SampleAt(frame, 0, bits) / scale)), kBlue);
        }
    }
}

bool TClipThumbnail::Draw(const TInternalClipboard& clip) {
    TWaveFormatRecord format;
    clip.GetFormat(format);
    const int64_t size = clip.GetDataSize();
    const uint32_t align = format.BlockAlign, bits = format.BitsPerSample;
    const int32_t w = Image.width(), c = Image.height() / 2, q = c / 2;
    if (!clip.HasData || Image.isNull() || w <= 0 || Image.height() <= 0) return false;
    if (!IsPcmLayout(format)) return false;
    const int32_t r = (1 << (bits - 1)) - 1;
    Image.fill(kSilver);
    const double framesPerPixel = double(size) / align / w;
    // One full-scale sample fills a lane's half height. For 16-bit stereo 100 pixels high: c = 50,
    // q = 25, scale = 2 * 32767 / 50 ≈ 1310.7, so 32767 gives a 25-pixel stroke.
    const double scale = double(format.Channels) * r / std::max(c, 1);
    // For example, 88200 bytes at BlockAlign 4, width 100 and MaxSamplesPerColumn 10 gives 22050 /
    // 100 = 220, then 220 / 10 = 22, then 22 / 4 * 4 = 20. A result of 0 becomes 1 below.
    int64_t step = size / align / w / std::max(clip.MaxSamplesPerColumn, 1) / align * align;
    if (step == 0) step = 1;
    const int64_t frames = size / align;
    const int64_t piece = PieceSize(format);
    // The buffer holds at most one piece and at least 1 byte, so data() is usable even for an
    // empty clip. With no frames the loop does not run.
    std::vector<char> buffer(static_cast<size_t>(std::min(piece, std::max<int64_t>(frames * align, 1))));
    for (int64_t at = 0; at < frames * align; at += piece) {
        const int64_t n = std::min<int64_t>(int64_t(buffer.size()), frames * align - at);
        // A failed read stops the drawing and returns false, leaving the strokes drawn so far in
        // the image.
        if (!clip.ReadClip(at, buffer.data(), n)) return false;
        drawFrames(format, buffer.data(), at / align, n / align, step, framesPerPixel, scale);
        UiTurns::Give();
    }
    // The lane base lines and the centre line are drawn after all the strokes, so they stay
    // visible on top of them.
    if (format.Channels == 2) {
        Across(Image, q, kAqua);
        Across(Image, 3 * q, kAqua);
    }
    Across(Image, c, kYellow);
    return true;
}

std::unique_ptr<ClipThumbnail> MakeClipThumbnail() { return std::make_unique<TClipThumbnail>(); }

} // namespace velmor
