#pragma once
// The four drawings of the active document: the wave with its selection and cursor, the time ruler above it, the
// sample-value ruler beside it and the overview bar below it. Each is drawn into an image kept between paints and
// rebuilt only when the box size, the document or what it shows changed (the wave also when the document manager's
// redraw flag is set, which the wave drawing clears).
//
// Zoomed in to a frame per pixel column or less, the wave is drawn one sample per column, as the product always drew
// it (the sample of the last column, x = width, is kept inside the data). A column spanning more frames shows all of
// their lines at once, from the lane's centre to the lowest and to the highest sample: one sample per such column
// aliases (a steady tone looked like a tremolo). Columns narrower than a summary bucket take the extremes from the
// samples; wider ones from the document's summary as far as it is built, and until it reaches them from their first
// frame alone (one small read each), so the first drawing of a long document never reads the whole file. A
// zero vertical range, a zero width or an empty document draws the neutral picture instead of dividing by zero. Samples
// of a temporary-file document are read straight from its data file, window by window forward (the document's own
// window, possibly not yet written back, is used for its range), so drawing never moves the document's window. A read
// failure draws the empty picture and is kept for the caller to report outside the paint event (failure()): a box shown
// from inside a paint event would re-enter painting.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

namespace velmor {

namespace wavecolors {
inline const QColor kSilver{192, 192, 192};
inline const QColor kBlue{0, 0, 255};
inline const QColor kTeal{0, 128, 128};
inline const QColor kAqua{0, 255, 255};
inline const QColor kYellow{255, 255, 0};
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};
inline const QColor kButtonShadow{128, 128, 128};
inline const QColor kPlayCursor{255, 0, 0};
} // namespace wavecolors

class TWaveObject;
class WaveSummary;

class WaveRenderer {
public:
    // Draws into a copy of the box: the cached image placed at the view's vertical offset, the uncovered band
    // silver. redrawWave is the document manager's flag: set means rebuild, and it is cleared here.
    void PaintWaveShape(const TWaveObject* wave, QPainter& painter, int width, int height, bool& redrawWave,
                        const WaveSummary* summary = nullptr);
    // The last drawing as it is, while the document's data is being moved (silver where it does not reach).
    void PaintKeptWave(QPainter& painter, int width, int height, int verticalOffset);
    void PaintHRuller(const TWaveObject* wave, int32_t viewFormat, QPainter& painter, int width, int height);
    void PaintVRuller(const TWaveObject* wave, QPainter& painter, int width, int height);
    // Also writes the marker's edges into the view record's PositionLeft and PositionRight.
    void PaintPosition(TWaveObject* wave, QPainter& painter, int width, int height);

    // The play cursor: a line drawn over the placed wave at this byte position of the document (-1: none). The
    // cached image is left alone, so moving the cursor costs a copy of it and one line.
    void SetPlayPosition(int64_t position) { playPosition_ = position; }
    int64_t PlayPosition() const { return playPosition_; }

    // The wave image of the last drawing (for printing).
    const QImage& GetWaveBitmap() const { return wave_; }
    // The text of a drawing failure since the last call, then empty.
    QString takeFailure();

    // The wave of a document at a size, without any cache: what PaintWaveShape places in the box. Null or empty
    // documents give the silver area with the yellow middle line. False when the data could not be read (the
    // image then shows the empty picture).
    static bool DrawWave(const TWaveObject* wave, QImage& image, const WaveSummary* summary = nullptr);
    // Whether the columns of a drawing of this width are a summary bucket wide or more, and whether they are all
    // taken from the summary (complete and current).
    static bool WideColumns(const TWaveObject* wave, int width);
    static bool UsesSummary(const TWaveObject* wave, const WaveSummary* summary, int width);
    // What of the summary a drawing of this width shows (-1: none), so a growing summary redraws the wave.
    static int64_t SummaryStamp(const TWaveObject* wave, const WaveSummary* summary, int width);
    // The ruler texts (without a document or data: none).
    static bool HRullerTexts(const TWaveObject* wave, int32_t viewFormat, QString texts[3]);
    struct RulerText {
        QRect Rect; // right-aligned in it
        QString Text;
    };
    static std::vector<RulerText> VRullerTexts(const TWaveObject* wave, int width, int height, int fontHeight);

private:
    QImage wave_, hRuller_, vRuller_, position_;
    QString waveKey_, hKey_, vKey_, pKey_;
    QString failure_;
    int64_t playPosition_ = -1;
};

} // namespace velmor
