/*
 * Draws the wave box, the two rulers and the overview bar into kept images, and rebuilds each one
 * only when a key string changes; the key is built from the view, the format, the size and a few
 * extra inputs. DrawWave picks one of three column painters by the number of frames per pixel: a
 * single frame per column, a forward read of every frame, or summary extremes once a column spans
 * a whole bucket. The wave picture is kept in wave_ and drawn at the vertical offset, with the
 * play cursor over it. A drawing failure waits in failure_ until takeFailure collects it.
 */
#include "WaveRenderer.h"

#include "File.h"
#include "Length2Time.h"
#include "Rounding.h"
#include "WaveReader.h"
#include "WaveSummary.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmor {

namespace {

using namespace wavecolors;

// Plain pixel writes: one vertical or horizontal line per call, clipped to the image.
struct Pixels {
    QImage& image;
    // Writes one QRgb per pixel straight into the scan lines; the images created in this file are
    // Format_RGB32.
    void vline(int x, int y0, int y1, const QColor& c) {
        if (x < 0 || x >= image.width()) return;
        // The ends may come in either order, since lanes are drawn from the centre either up or
        // down.
        if (y0 > y1) std::swap(y0, y1);
        y0 = std::max(y0, 0);
        y1 = std::min(y1, image.height() - 1);
        const QRgb v = c.rgb();
        for (int y = y0; y <= y1; ++y) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = v;
    }
    void hline(int y, const QColor& c) {
        if (y < 0 || y >= image.height()) return;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + image.width(), c.rgb());
    }
};

// Every drawing path divides by BlockAlign and ViewLength, so both must be positive before
// anything is drawn.
bool hasData(const TWaveObject* wave) {
    return wave && wave->FDataLength > 0 && wave->FFormat.BlockAlign > 0 && wave->FView.ViewLength > 0;
}

// A non-positive VerticalRange falls back to the full scale of the sample size: 127 for 8-bit
// samples, 32767 for the rest.
long double verticalRange(const TWaveObject& wave) {
    const long double range = wave.FView.VerticalRange;
    if (range > 0) return range;
    return wave.FFormat.BitsPerSample == 8 ? 127.0L : 32767.0L;
}

// A grey picture with only the yellow centre line, used when there is no data and after a failed
// read.
void emptyPicture(QImage& image) {
    image.fill(kSilver);
    Pixels{image}.hline(image.height() / 2, kYellow);
}

// How the columns of a drawing spanning more than one frame each are laid out and coloured: column x holds the frames
// first + frames * x / W up to the next column's first, and shows, per lane, every one of its frames' lines at once:
// from the lane's centre to the lowest and to the highest sample.
struct ExtremeColumns {
    // frames is the view's length in whole frames, cut off at the end of the data, so no column
    // reaches past the data.
    ExtremeColumns(const TWaveObject& wave, QImage& image)
        : wave(wave), px{image}, W(image.width()), H(image.height()), C(H / 2), Q(C / 2),
          stereo(wave.FFormat.Channels == 2), align(wave.FFormat.BlockAlign),
          first(int64_t(wave.FView.ViewStart) / align),
          frames(std::min<int64_t>(wave.FView.ViewLength, wave.FDataLength - wave.FView.ViewStart) / align) {
        const long double range = verticalRange(wave);
        // scale is sample units per pixel, measured over half a lane. Example: range 32767 and
        // height 200 give C = 100, so a mono sample of 16384 reaches 50 pixels above the centre.
        scale = stereo ? range / std::max(Q, 1) : range / std::max(C, 1);
    }
    // Example: first = 1000, frames = 3000 and W = 600 put column 2 at frames 1010 up to 1015.
    int64_t columnStart(int x) const { return first + frames * x / W; }
    // At least one frame per column, even when integer division gives two columns the same start.
    int64_t columnEnd(int x) const { return std::max(columnStart(x + 1), columnStart(x) + 1); }
    // A column counts as selected when the byte position of its first frame lies in [SelStart,
    // SelEnd).
    bool selected(int x) const {
        const int64_t pos = columnStart(x) * align;
        return pos >= int64_t(wave.FRegion.SelStart) && pos < int64_t(wave.FRegion.SelEnd);
    }
    void background(int x, bool isSelected) {
        if (isSelected) px.vline(x, 0, H - 1, kBlack);
    }
    // Draws from the lane centre up to the highest sample above zero and down to the lowest sample
    // below zero, so the line always touches the centre. In stereo, channel 0 takes the upper
    // lane.
    void lane(int x, int channel, int low, int high, bool isSelected) {
        const int centre = stereo ? (channel == 0 ? Q : 3 * Q) : C;
        const QColor& colour = isSelected ? kWhite : (stereo && channel == 0 ? kTeal : kBlue);
        const int top = int(RoundHalfEven(std::max(high, 0) / scale));
        const int bottom = int(RoundHalfEven(std::min(low, 0) / scale));
        px.vline(x, centre - top, centre - bottom, colour);
    }

    const TWaveObject& wave;
    Pixels px;
    const int W, H, C, Q;
    const bool stereo;
    const int64_t align, first, frames;
    long double scale = 1;
};

// Columns narrower than a summary bucket: the extremes of their own frames, read forward once.
bool drawSampleColumns(const TWaveObject& wave, QImage& image) {
    ExtremeColumns cols(wave, image);
    const bool bits16 = wave.FFormat.BitsPerSample == 16;
    const int channels = cols.stereo ? 2 : 1, bytes = bits16 ? 2 : 1;
    WaveReader source(wave);
    int64_t frame = cols.first;
    const uint8_t* data = nullptr;
    int64_t got = 0;
    for (int x = 0; x < cols.W; ++x) {
        // Starts with low above high, so a channel that reads no frame draws no lane.
        int low[2] = {INT16_MAX, INT16_MAX}, high[2] = {INT16_MIN, INT16_MIN};
        // frame, data and got carry across columns: the reader's buffer is used forward and
        // refilled only when less than one frame of it remains.
        for (const int64_t end = cols.columnEnd(x); frame < end; ++frame, data += cols.align, got -= cols.align) {
            if (got < cols.align) {
                // Asks for everything up to the end of the view and trims the reply to whole
                // frames; a reply shorter than one frame fails the drawing.
                got = source.read(frame * cols.align, (cols.first + cols.frames - frame) * cols.align, data);
                got -= got % cols.align;
                if (got < cols.align) return false;
            }
            for (int c = 0; c < channels; ++c) {
                const int v = SampleValue(data + c * bytes, bits16);
                low[c] = std::min(low[c], v);
                high[c] = std::max(high[c], v);
            }
        }
        const bool isSelected = cols.selected(x);
        cols.background(x, isSelected);
        for (int c = 0; c < channels; ++c)
            if (low[c] <= high[c]) cols.lane(x, c, low[c], high[c], isSelected);
    }
    return true;
}

// Columns of a bucket or more: the extremes from the summary as far as it is built; a column it does not cover yet
// shows its first frame's line, a single read, until the summary reaches it.
bool drawSummaryColumns(const TWaveObject& wave, const WaveSummary* summary, QImage& image) {
    ExtremeColumns cols(wave, image);
    const bool bits16 = wave.FFormat.BitsPerSample == 16;
    const int channels = cols.stereo ? 2 : 1;
    // The summary is used only when it matches this wave; a summary still being built serves the
    // columns its Range already covers.
    const bool current = summary && summary->Matches(wave);
    WaveReader source(wave);
    uint8_t frame[8];
    for (int x = 0; x < cols.W; ++x) {
        const int64_t from = cols.columnStart(x), to = cols.columnEnd(x);
        const bool isSelected = cols.selected(x);
        cols.background(x, isSelected);
        int low = 0, high = 0;
        if (current && summary->Range(from, to, 0, low, high)) {
            cols.lane(x, 0, low, high, isSelected);
            if (channels == 2 && summary->Range(from, to, 1, low, high)) cols.lane(x, 1, low, high, isSelected);
            continue;
        }
        // A column the summary does not cover yet shows only its first frame, one peek each.
        // SummaryStamp puts DoneBytes in the key, so the picture is redrawn as the summary grows.
        if (!source.peek(from * cols.align, frame)) return false;
        for (int c = 0; c < channels; ++c) {
            const int v = SampleValue(frame + c * (bits16 ? 2 : 1), bits16);
            cols.lane(x, c, v, v, isSelected);
        }
    }
    return true;
}

bool drawColumns(const TWaveObject& wave, QImage& image) {
    Pixels px{image};
    const int W = image.width(), H = image.height();
    const int C = H / 2, Q = C / 2;
    const TWaveViewRecord& view = wave.FView;
    const TWaveRegionRecord& region = wave.FRegion;
    const bool bits16 = wave.FFormat.BitsPerSample == 16;
    const bool stereo = wave.FFormat.Channels == 2;
    const int64_t align = wave.FFormat.BlockAlign;
    const long double range = verticalRange(wave);
    // P is the view's length per column, halved for 16-bit samples so it counts samples. Example:
    // a 16-bit view of 1600 bytes on 400 columns gives P = 2.
    const long double P = bits16 ? view.ViewLength / 2.0L / W : static_cast<long double>(view.ViewLength) / W;
    // The last frame the view shows: the sample of a column never lies beyond it.
    const int64_t viewLast = std::min<int64_t>(int64_t(view.ViewStart) + view.ViewLength, wave.FDataLength) - align;
    // A view too short to hold one frame leaves only the background.
    if (viewLast < int64_t(view.ViewStart)) return true;
    WaveReader source(wave);
    uint8_t frame[8];
    for (int x = 0; x < W; ++x) {
        // The sample index for column x, rounded half to even. Stereo drops it to the start of a
        // pair, and 16-bit doubles it back to bytes. Example: 16-bit stereo with P = 2 gives x = 3
        // an index of 6, then 4, then byte offset 8.
        int64_t index = RoundHalfEven(P * x);
        if (stereo) index -= index % (bits16 ? 4 : 2);
        int64_t pos = int64_t(view.ViewStart) + (bits16 ? index * 2 : index);
        // Snaps down to a frame boundary counted from ViewStart, and never past the last frame
        // shown.
        pos = std::min(pos - (pos - int64_t(view.ViewStart)) % align, viewLast);
        if (!source.frame(pos, frame)) return false;
        const bool selected = pos >= int64_t(region.SelStart) && pos < int64_t(region.SelEnd);
        if (selected) px.vline(x, 0, H - 1, kBlack);
        if (!stereo) {
            const int v = SampleValue(frame, bits16);
            // A zero-height picture (C = 0) draws flat lines rather than dividing by zero.
            const int h = C > 0 ? int(RoundHalfEven(v / (range / C))) : 0;
            px.vline(x, C, C - h, selected ? kWhite : kBlue);
            continue;
        }
        const long double V = Q > 0 ? range / Q : 0;
        const int l = SampleValue(frame, bits16), r = SampleValue(frame + (bits16 ? 2 : 1), bits16);
        const int hl = V > 0 ? int(RoundHalfEven(l / V)) : 0, hr = V > 0 ? int(RoundHalfEven(r / V)) : 0;
        px.vline(x, Q, Q - hl, selected ? kWhite : kTeal);
        px.vline(x, 3 * Q, 3 * Q - hr, selected ? kWhite : kBlue);
    }
    return true;
}

void drawCursor(const TWaveObject& wave, QImage& image) {
    const TWaveViewRecord& view = wave.FView;
    const TWaveRegionRecord& region = wave.FRegion;
    const bool bits16 = wave.FFormat.BitsPerSample == 16;
    const int W = image.width();
    const long double P = bits16 ? view.ViewLength / 2.0L / W : static_cast<long double>(view.ViewLength) / W;
    // The insertion cursor is drawn only when SelStart lies strictly inside the view, so a cursor
    // exactly at ViewStart is not drawn.
    if (region.SelStart > view.ViewStart && region.SelStart < view.ViewEnd && P > 0) {
        long double diff = static_cast<long double>(region.SelStart) - view.ViewStart;
        if (bits16) diff /= 2;
        // The pixel of SelStart, moved left by half a sample's width when a sample is wider than a
        // pixel. Example: P = 0.25 and SelStart 10 samples in give 40 - 2 = 38.
        const int64_t x = RoundHalfEven(diff / P) - RoundHalfEven(1 / P) / 2;
        if (x >= 0 && x < W) Pixels{image}.vline(int(x), 0, image.height() - 1, kBlack);
    }
}

QString timeText(uint64_t position, const TWaveObject& wave, int32_t viewFormat) {
    std::string text;
    Length2Time(position, wave.FFormat, viewFormat, text);
    return QString::fromStdString(text);
}

QFont rulerFont() {
    QFont font;
    font.setPointSize(9);
    return font;
}

// Joins every input that a kept image depends on. extra carries the summary stamp for the wave and
// the time format for the horizontal ruler. Without data, only the size counts.
QString viewKey(const TWaveObject* wave, int w, int h, int64_t extra) {
    if (!hasData(wave)) return QStringLiteral("none %1 %2").arg(w).arg(h);
    const TWaveViewRecord& v = wave->FView;
    const TWaveFormatRecord& f = wave->FFormat;
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(w)
        .arg(h)
        .arg(v.ViewStart)
        .arg(v.ViewEnd)
        .arg(double(v.VerticalRange))
        .arg(v.VerticalOffset)
        .arg(f.SamplesPerSec)
        .arg(f.Channels)
        .arg(f.BitsPerSample)
        .arg(wave->FDataLength)
        .arg(extra)
        .arg(wave->FWaveIndex);
}

} // namespace

bool WaveRenderer::WideColumns(const TWaveObject* wave, int width) {
    if (!hasData(wave) || width <= 0) return false;
    // True when each column spans at least one bucket's worth of frames; with 600 columns and a
    // bucket of B frames, that means views of 600·B frames or more.
    return wave->FView.ViewLength / wave->FFormat.BlockAlign >= int64_t(width) * WaveSummary::kBucketFrames;
}

bool WaveRenderer::UsesSummary(const TWaveObject* wave, const WaveSummary* summary, int width) {
    // Only a complete, matching summary counts here, although the drawing itself also uses one
    // that is still being built.
    return WideColumns(wave, width) && summary && summary->Complete() && summary->Matches(*wave);
}

// -1 when columns are too narrow for the summary; otherwise how far a matching summary has got, or
// 0 without one, so the wave key changes as the summary grows.
int64_t WaveRenderer::SummaryStamp(const TWaveObject* wave, const WaveSummary* summary, int width) {
    if (!WideColumns(wave, width)) return -1;
    return summary && summary->Matches(*wave) ? summary->DoneBytes() : 0;
}

bool WaveRenderer::DrawWave(const TWaveObject* wave, QImage& image, const WaveSummary* summary) {
    // A null image has nothing to draw into, and that is not a failure.
    if (image.isNull()) return true;
    if (!hasData(wave)) {
        emptyPicture(image);
        return true;
    }
    image.fill(kSilver);
    const int64_t frames = wave->FView.ViewLength / wave->FFormat.BlockAlign;
    bool drawn;
    if (WideColumns(wave, image.width()))
        drawn = drawSummaryColumns(*wave, summary, image);
    else if (frames > image.width())
        drawn = drawSampleColumns(*wave, image);
    else
        drawn = drawColumns(*wave, image);
    // Any failed read leaves only the empty picture and reports false to the caller.
    if (!drawn) {
        emptyPicture(image);
        return false;
    }
    Pixels px{image};
    const int Q = image.height() / 4;
    // The stereo lane centre lines go over the columns, then the yellow middle line and the cursor
    // on top.
    if (wave->FFormat.Channels == 2) {
        px.hline(Q, kAqua);
        px.hline(3 * Q, kAqua);
    }
    px.hline(image.height() / 2, kYellow);
    drawCursor(*wave, image);
    return true;
}

void WaveRenderer::PaintWaveShape(const TWaveObject* wave, QPainter& painter, int width, int height, bool& redrawWave,
                                  const WaveSummary* summary) {
    if (width <= 0 || height <= 0) return;
    if (!hasData(wave)) {
        // The empty picture straight onto the box: a picture of the box's size made, filled and copied only for this
        // was a good part of a start's first paint.
        wave_ = QImage();
        waveKey_.clear();
        painter.fillRect(0, 0, width, height, kSilver);
        painter.fillRect(0, height / 2, width, 1, kYellow);
        return;
    }
    // The selection is appended to the key, so a change of selection alone redraws the picture.
    const QString key =
        viewKey(wave, width, height, SummaryStamp(wave, summary, width)) +
        (wave ? QStringLiteral(" %1 %2").arg(wave->FRegion.SelStart).arg(wave->FRegion.SelEnd) : QString());
    // redrawWave forces one redraw and is reset here for the caller.
    if (redrawWave || wave_.size() != QSize(width, height) || key != waveKey_) {
        redrawWave = false;
        waveKey_ = key;
        wave_ = QImage(width, height, QImage::Format_RGB32);
        // failure_ keeps the message until takeFailure collects it; meanwhile the empty picture is
        // shown.
        if (!DrawWave(wave, wave_, summary)) failure_ = QStringLiteral("Exception when draws wave shape.");
    }
    // The kept picture is drawn shifted by the vertical offset, and the strip it uncovers is
    // filled grey.
    const int offset = hasData(wave) ? wave->FView.VerticalOffset : 0;
    painter.drawImage(0, offset, wave_);
    if (offset > 0) painter.fillRect(0, 0, width, offset, kSilver);
    if (offset < 0) painter.fillRect(0, height + offset, width, -offset, kSilver);
    // The play cursor is drawn on the painter, not into the picture, so it can move without a
    // redraw. Example: 3000 bytes into a 6000-byte view on 800 pixels lands at x = 400.
    if (hasData(wave) && playPosition_ >= int64_t(wave->FView.ViewStart) &&
        playPosition_ < int64_t(wave->FView.ViewEnd)) {
        const long double x =
            static_cast<long double>(playPosition_ - wave->FView.ViewStart) * width / wave->FView.ViewLength;
        painter.fillRect(int(RoundHalfEven(x)), 0, 1, height, kPlayCursor);
    }
}

// Repaints the picture from the last PaintWaveShape at a given offset, without rebuilding it or
// checking the wave.
void WaveRenderer::PaintKeptWave(QPainter& painter, int width, int height, int verticalOffset) {
    painter.fillRect(0, 0, width, height, kSilver);
    painter.drawImage(0, verticalOffset, wave_);
}

// Texts for the left, centre and right of the ruler; the right one gets a trailing space.
bool WaveRenderer::HRullerTexts(const TWaveObject* wave, int32_t viewFormat, QString texts[3]) {
    if (!hasData(wave)) return false;
    const TWaveViewRecord& v = wave->FView;
    texts[0] = timeText(v.ViewStart, *wave, viewFormat);
    texts[1] = timeText(uint64_t(v.ViewStart) + v.ViewLength / 2, *wave, viewFormat);
    texts[2] = timeText(v.ViewEnd, *wave, viewFormat) + QLatin1Char(' ');
    return true;
}

void WaveRenderer::PaintHRuller(const TWaveObject* wave, int32_t viewFormat, QPainter& painter, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The time format is part of the key, so switching formats redraws the ruler's texts.
    const QString key = viewKey(wave, width, height, viewFormat);
    if (key != hKey_ || hRuller_.isNull()) {
        hKey_ = key;
        hRuller_ = QImage(width, height, QImage::Format_RGB32);
        hRuller_.fill(kButtonShadow);
        QString texts[3];
        if (HRullerTexts(wave, viewFormat, texts)) {
            QPainter p(&hRuller_);
            p.setFont(rulerFont());
            p.setPen(kWhite);
            const QRect r(0, 0, width, height);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, texts[0]);
            p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, texts[1]);
            p.drawText(r, Qt::AlignRight | Qt::AlignTop, texts[2]);
        }
    }
    painter.drawImage(0, 0, hRuller_);
}

std::vector<WaveRenderer::RulerText> WaveRenderer::VRullerTexts(const TWaveObject* wave, int width, int height,
                                                                int fontHeight) {
    std::vector<RulerText> texts;
    if (!hasData(wave)) return texts;
    const int F = fontHeight;
    const long double range = verticalRange(*wave);
    const bool bits8 = wave->FFormat.BitsPerSample == 8;
    // Top and bottom labels in raw sample units. 8-bit samples are shown offset by 128, so range
    // 127 labels 255 at the top and 0 at the bottom; a 16-bit range of 32767 labels 32767 and
    // -32768.
    const int64_t top = bits8 ? RoundHalfEven(range) + 128 : RoundHalfEven(range);
    const int64_t bottom = bits8 ? 127 - RoundHalfEven(range) : -RoundHalfEven(range) - 1;
    const QString centre = bits8 ? QStringLiteral("128") : QStringLiteral("0");
    const int O = wave->FView.VerticalOffset;
    const long double H = height;
    const int right = width - 2;
    auto at = [&](int y, const QString& text) { texts.push_back({QRect(0, y, right, F), text}); };
    auto centred = [&](long double y, const QString& text) { at(int(RoundHalfEven(y - F / 2.0L)), text); };
    const bool stereo = wave->FFormat.Channels == 2;
    const long double lane = stereo ? H / 4 : H / 2;
    // Converts the pixel offset into sample units of one lane. Example: mono, range 32767, height
    // 200 and offset 10 add 3277 to both edge labels.
    const int64_t shift = RoundHalfEven(range / lane * O);
    at(0, QString::number(top + shift));
    at(height - F, QString::number(bottom + shift));
    if (!stereo) {
        centred(H / 2 + O, centre);
    } else {
        centred(H / 4 + O, QStringLiteral("左 ") + centre);
        // Stereo adds two labels at the middle boundary, without the offset shift: the upper
        // lane's bottom above it and the lower lane's top below it.
        at(int(RoundHalfEven(H / 2 + O)) - F, QString::number(bottom));
        at(int(RoundHalfEven(H / 2 + O)), QString::number(top));
        centred(3 * H / 4 + O, QStringLiteral("右 ") + centre);
    }
    return texts;
}

void WaveRenderer::PaintVRuller(const TWaveObject* wave, QPainter& painter, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const QString key = viewKey(wave, width, height, 0);
    if (key != vKey_ || vRuller_.isNull()) {
        vKey_ = key;
        vRuller_ = QImage(width, height, QImage::Format_RGB32);
        vRuller_.fill(kButtonShadow);
        QPainter p(&vRuller_);
        p.setFont(rulerFont());
        p.setPen(kWhite);
        for (const RulerText& t : VRullerTexts(wave, width, height, QFontMetrics(p.font()).height()))
            p.drawText(t.Rect, Qt::AlignRight | Qt::AlignTop, t.Text);
    }
    painter.drawImage(0, 0, vRuller_);
}

void WaveRenderer::PaintPosition(TWaveObject* wave, QPainter& painter, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const QString key = viewKey(wave, width, height, 0);
    if (key != pKey_ || position_.isNull()) {
        pKey_ = key;
        position_ = QImage(width, height, QImage::Format_RGB32);
        position_.fill(kButtonShadow);
        if (hasData(wave)) {
            const long double A = wave->FDataLength;
            // The yellow marker spans the view's share of the bar and is at least 3 pixels wide.
            // Example: width 500, data 10000 and a view from 2000 to 4000 give 100 to 200.
            const int64_t left = int64_t(width * (wave->FView.ViewStart / A));
            const int64_t right = std::max<int64_t>(RoundHalfEven(width * (wave->FView.ViewEnd / A)), left + 3);
            // Writes the marker's pixel edges back into the view for the overview bar's zoom drag;
            // they are updated only when this image is rebuilt.
            wave->FView.PositionLeft = int32_t(left);
            wave->FView.PositionRight = int32_t(right);
            QPainter p(&position_);
            p.fillRect(QRect(int(left), 0, int(right - left), height), kYellow);
        }
    }
    painter.drawImage(0, 0, position_);
}

// Returns the pending failure message and clears it, so each failure is reported only once.
QString WaveRenderer::takeFailure() {
    QString text;
    std::swap(text, failure_);
    return text;
}

} // namespace velmor
